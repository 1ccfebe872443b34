#!/usr/bin/env bash
# Cross-builds the program for Windows: scripts/build-windows.sh BUILD_DIR
#
# FLTK comes from its vendored source (../shared/vendor beside the
# repository, or RACKBOOK_VENDOR): it is unpacked, built static with its own
# png, jpeg and zlib and installed into BUILD_DIR/fltk, once; then the
# program is configured against it with the mingw-w64 toolchain file and
# built: BUILD_DIR/rackbook.exe, which needs only Windows' own DLLs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mkdir -p "$1" && cd "$1" && pwd)
vendor=${RACKBOOK_VENDOR:-$root/../shared/vendor}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=${RACKBOOK_JOBS:-$(nproc)}

# FLTK's libraries that the program links (not fluid, forms or GL), with
# their headers and those of its zlib (the icon reader inflates with it), into $dir/fltk; the unpacked source and its build go
# afterwards.  A build that was stopped goes on where it was.
build_fltk() {
    local tarball=$vendor/fltk-1.3.8-source.tar.gz source=$dir/fltk-src build=$dir/fltk-build
    [[ -f $tarball ]] || { echo "no FLTK source at $tarball" >&2; exit 1; }
    if [[ ! -f $source/CMakeLists.txt ]]; then
        rm -rf "$source"
        mkdir -p "$source"
        tar -xzf "$tarball" -C "$source" --strip-components=1
    fi
    cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DOPTION_USE_SYSTEM_LIBJPEG=OFF \
        -DOPTION_USE_SYSTEM_LIBPNG=OFF -DOPTION_USE_SYSTEM_ZLIB=OFF -DFLTK_BUILD_TEST=OFF \
        -DOPTION_BUILD_SHARED_LIBS=OFF -DOPTION_USE_GL=OFF >/dev/null
    cmake --build "$build" -j "$jobs" --target fltk fltk_images >/dev/null
    rm -rf "$dir/fltk.new"
    mkdir -p "$dir/fltk.new/include" "$dir/fltk.new/lib"
    cp -r "$source/FL" "$dir/fltk.new/include/"
    cp "$build/FL/abi-version.h" "$dir/fltk.new/include/FL/"
    cp "$source/zlib/zlib.h" "$source/zlib/zconf.h" "$dir/fltk.new/include/"
    cp "$build"/lib/libfltk*.a "$dir/fltk.new/lib/"
    mv "$dir/fltk.new" "$dir/fltk"
    rm -rf "$source" "$build"
}

[[ -f $dir/fltk/lib/libfltk.a ]] || build_fltk
cmake -S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DRACKBOOK_FLTK_DIR="$dir/fltk" >/dev/null
cmake --build "$dir" -j "$jobs"
