#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on DATABASE (or
# on a freshly made sample database when none is given), in the database's
# folder; a database on a PostgreSQL server (a postgresql:// or postgres://
# URI) is opened from the project's folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo

database=${1:-}
if [[ -z $database ]]; then
    database=$root/build/sample/stock.mdb
    if [[ ! -f $database ]]; then
        mkdir -p "$(dirname "$database")"
        build/tools/rackbook-db demo "$database" --records 200 --seed 1
    fi
fi
case $database in
postgresql://* | postgres://*)
    folder=$root
    # The URI as the program shows it: without its password.
    shown=$(sed -E -e 's#^(postgres(ql)?://[^@/]*):[^@/]*@#\1:***@#' \
        -e 's#([?&]password=)[^&]*#\1***#' <<<"$database")
    ;;
*)
    database=$(realpath "$database")
    folder=$(dirname "$database")
    shown=$database
    ;;
esac
# The window icon is looked up as ./images/rackbook.ico in the working folder.
[[ -e $folder/images ]] || ln -s "$root/images" "$folder/images"

export ODBCSYSINI=$root/build/odbc
echo "Database: $shown"
cd "$folder"
exec "$root/build/src/rackbook" "$database"
