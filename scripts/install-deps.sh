#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
#
# The CUPS scheduler is for the tests alone too (they start a private one
# with a file-backed printer); the policy below keeps its service from
# starting.
#
# The PostgreSQL server is for the tests alone (they start a private one in a
# temporary folder): while it is installed here, Debian's packages neither
# create their own "main" cluster nor start any service, so nothing of it is
# left running.
set -euo pipefail
packages=(
    build-essential cmake pkg-config clang libclang-rt-14-dev clang-tidy
    libfltk1.3-dev fltk1.3-doc
    unixodbc unixodbc-dev odbcinst
    libsqlite3-dev sqlite3
    libpq-dev postgresql
    libmdb3 mdbtools-dev mdbtools
    libgtest-dev googletest
    xvfb xauth xfonts-base xdotool x11-utils imagemagick
    python3 python3-pyodbc python3-pandas
    libboost-dev
    libzint-dev libcairo2-dev libcups2-dev poppler-utils dmtx-utils
    cups-daemon cups-client
    locales
    valgrind libsqliteodbc odbc-postgresql
    # mkfs.xfs: the backup's clone test makes XFS with reflinks in a file (as root)
    xfsprogs
    dpkg-dev file desktop-file-utils
    # The Windows program: cross-built with mingw-w64, tried under Wine,
    # packed into its installer by NSIS
    g++-mingw-w64-x86-64 wine wine64 nsis
    # what Wine only recommends but its windows need here (installs leave
    # recommendations out): its fonts, the bridge to unixODBC, X's extensions
    fonts-wine libodbc2 libxcomposite1 libxcursor1 libxfixes3 libxi6 libxinerama1
    libxrandr2 libxrender1
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# The driver's locale test runs the same statements under de_DE.UTF-8 (a
# decimal comma) and under C: the locale must exist on the machine.
generate_locale() {
    if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
        if ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
            echo "de_DE.UTF-8 UTF-8" >>/etc/locale.gen
        fi
        locale-gen >/dev/null
    fi
}
if ((${#missing[@]} == 0)); then
    generate_locale
    exit 0
fi

# For the length of the installation: no service may start (invoke-rc.d asks
# policy-rc.d; 101 means "not allowed"), and postgresql-common makes no
# cluster. Both are put back as they were afterwards, also on failure.
policy=/usr/sbin/policy-rc.d
cluster_conf=/etc/postgresql-common/createcluster.d/rackbook-install-deps.conf
ours=()
restore() {
    for f in "${ours[@]}"; do rm -f "$f"; done
}
trap restore EXIT
if [[ ! -e $policy ]]; then
    printf '#!/bin/sh\n# Written by rackbook scripts/install-deps.sh while it installs.\nexit 101\n' >"$policy"
    chmod 755 "$policy"
    ours+=("$policy")
fi
if [[ ! -e $cluster_conf ]]; then
    mkdir -p "$(dirname "$cluster_conf")"
    echo "create_main_cluster = false" >"$cluster_conf"
    ours+=("$cluster_conf")
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
generate_locale
