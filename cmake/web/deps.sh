#!/usr/bin/env bash
# The browser build's libraries, compiled with emcc from Debian's own source packages into
# DEPS/prefix (static libraries and headers). Each library is built once; a stamp file says it is
# done, so a later build (or CI's, inside the clone's build folder) reuses it.
#   cmake/web/deps.sh DEPS
set -euo pipefail
DEPS="$(realpath -m "${1:?usage: deps.sh DEPS_FOLDER}")"
SRC="$DEPS/src" PREFIX="$DEPS/prefix" WORK="$DEPS/build"
mkdir -p "$SRC" "$PREFIX/include" "$PREFIX/lib" "$WORK"
export NODE_PATH=/usr/share/nodejs
export J="${WEB_JOBS:-$(nproc)}"
FLAGS="-O2"
HERE="$(cd "$(dirname "$0")" && pwd)"

# The unpacked source of Debian package $1 (apt-get source, which needs a deb-src entry:
# scripts/deps.sh --web makes one).
source_of() {
    local pkg="$1" d
    for d in "$SRC/$2"*/; do
        [ -d "$d" ] && { echo "${d%/}"; return; }
    done
    (cd "$SRC" && apt-get source -qq "$pkg" >/dev/null 2>&1) || {
        echo "web deps: cannot fetch the Debian source of $pkg (apt-get source $pkg)" >&2
        exit 1
    }
    for d in "$SRC/$2"*/; do
        [ -d "$d" ] && { echo "${d%/}"; return; }
    done
    echo "web deps: apt-get source $pkg unpacked no $2* folder" >&2
    exit 1
}

# A stamp names the recipe it was built by: a changed script builds its libraries again.
RECIPE="$(cat "$0" "$HERE/wasm32-sizes.cmake" | sha1sum | cut -c1-16)"
done_already() { [ "$(cat "$PREFIX/.$1.done" 2>/dev/null)" = "$RECIPE" ]; }
mark_done() { echo "$RECIPE" >"$PREFIX/.$1.done"; }

# Runs a step's commands with their output kept in $WORK/NAME.log, shown when the step fails.
logged() {
    local name="$1"
    shift
    if ! "$@" >"$WORK/$name.log" 2>&1; then
        tail -n 30 "$WORK/$name.log" >&2
        echo "web deps: building $name failed (the whole log: $WORK/$name.log)" >&2
        exit 1
    fi
}

cmake_lib() {
    local name="$1" dir="$2"
    shift 2
    export B="$WORK/$name" T="${TARGETS:-}"
    # With TARGETS, only those are built and nothing installed (the caller copies what it needs).
    logged "$name" bash -c 'emcmake cmake "$@" && if [ -n "$T" ]; then cmake --build "$B" -j "$J" --target $T;
        else cmake --build "$B" -j "$J" && cmake --install "$B"; fi' _ \
        -C "$HERE/wasm32-sizes.cmake" -S "$dir" -B "$WORK/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_INSTALL_PREFIX="$PREFIX" \
        -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@"
}

if ! done_already zlib; then
    echo "web deps: zlib"
    dir="$(source_of zlib zlib-)"
    rm -rf "$WORK/zlib" && cp -r "$dir" "$WORK/zlib"
    logged zlib bash -c 'cd "$1" && CFLAGS="$2" emconfigure ./configure --static --prefix="$3" &&
        emmake make -j "$J" libz.a && emmake make install' _ "$WORK/zlib" "$FLAGS" "$PREFIX"
    mark_done zlib
fi

if ! done_already libpng; then
    echo "web deps: libpng"
    cmake_lib libpng "$(source_of libpng1.6 libpng1.6-)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include" -DPNG_ARM_NEON=off
    mark_done libpng
fi

if ! done_already libjpeg; then
    echo "web deps: libjpeg-turbo"
    # Its two libraries only: its programs and tests are a dozen links that emcc makes slowly.
    dir="$(source_of libjpeg-turbo libjpeg-turbo-)"
    TARGETS="jpeg-static turbojpeg-static" cmake_lib libjpeg "$dir" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_SIMD=OFF -DWITH_TURBOJPEG=ON -DWITH_JAVA=OFF
    cp "$WORK/libjpeg/libjpeg.a" "$WORK/libjpeg/libturbojpeg.a" "$PREFIX/lib/"
    cp "$dir/jpeglib.h" "$dir/jerror.h" "$dir/jmorecfg.h" "$dir/turbojpeg.h" "$WORK/libjpeg/jconfig.h" "$PREFIX/include/"
    mark_done libjpeg
fi

if ! done_already libzip; then
    echo "web deps: libzip"
    cmake_lib libzip "$(source_of libzip libzip-)" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
        -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_COMMONCRYPTO=OFF \
        -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
        -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include" -DCMAKE_INSTALL_LIBDIR=lib
    mark_done libzip
fi

if ! done_already recast; then
    echo "web deps: recastnavigation"
    cmake_lib recast "$(source_of recastnavigation recastnavigation-)" -DRECASTNAVIGATION_DEMO=OFF \
        -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF -DCMAKE_INSTALL_LIBDIR=lib
    mark_done recast
fi

if ! done_already sqlite; then
    echo "web deps: sqlite3"
    dir="$(source_of sqlite3 sqlite3-)"
    # The one-file form of SQLite is generated from its tree by the native tools (tclsh, cc).
    rm -rf "$WORK/sqlite" && mkdir -p "$WORK/sqlite"
    logged sqlite bash -c 'cd "$1" && "$2/configure" --disable-tcl && make -j "$J" sqlite3.c' _ "$WORK/sqlite" "$dir"
    # One tab is the store's only user: exclusive locking lets WAL keep its index in memory
    # instead of a shared-memory file, which the browser's file system cannot map.
    emcc $FLAGS -c "$WORK/sqlite/sqlite3.c" -o "$WORK/sqlite/sqlite3.o" -DSQLITE_THREADSAFE=0 \
        -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_LOCKING_MODE=1 -DSQLITE_DQS=0
    emar rcs "$PREFIX/lib/libsqlite3.a" "$WORK/sqlite/sqlite3.o"
    cp "$WORK/sqlite/sqlite3.h" "$WORK/sqlite/sqlite3ext.h" "$PREFIX/include/" 2>/dev/null ||
        cp "$WORK/sqlite/sqlite3.h" "$PREFIX/include/"
    mark_done sqlite
fi

# Headers-only libraries come from their Debian packages as they are.
for h in nlohmann glm stb; do
    [ -e "$PREFIX/include/$h" ] || ln -s "/usr/include/$h" "$PREFIX/include/$h"
done
