#!/usr/bin/env bash
# Makes the mingw-w64 prefix that the Windows programs build against, from Debian's source packages alone:
# sqlite3, libpq and qtbase (Core, Gui, Widgets, Test).
#   toolchain.sh [FOLDER]            (default build-windows/toolchain)
# FOLDER gets prefix/ (the libraries, headers and DLLs), mingw-w64.cmake (the CMake toolchain file) and
# status (the mark of a finished prefix). A finished prefix is kept in /var/cache/plattwart-mingw
# (PLATTWART_MINGW_CACHE) and copied from there by later runs. qtbase itself comes from
# PLATTWART_MINGW_PREFIX (a finished qtbase prefix) or ../shared/windows/qtbase-6.4.2-mingw.tar.xz (checked
# against its sha256) when one is at hand; otherwise it is cross-built from Debian's qt6-base, about an hour.
set -euo pipefail
shopt -s inherit_errexit
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
dest=$(realpath -m "${1:-$top/build-windows/toolchain}")
cache=${PLATTWART_MINGW_CACHE:-/var/cache/plattwart-mingw}
shared_tarball=$top/../shared/windows/qtbase-6.4.2-mingw.tar.xz
jobs=${PLATTWART_JOBS:-4}
started=$SECONDS
export DEBIAN_FRONTEND=noninteractive

say() { echo "toolchain.sh: $*"; }
took() { say "$1 in $((SECONDS - started)) s."; }

write_toolchain_file() {
    cat > "$1/mingw-w64.cmake" <<'EOF'
# mingw-w64 (posix threads) for 64-bit Windows; the prefix beside this file holds Qt, SQLite and libpq.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${CMAKE_CURRENT_LIST_DIR}/prefix)
set(CMAKE_PREFIX_PATH ${CMAKE_CURRENT_LIST_DIR}/prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
set(SQLite3_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR}/prefix/include CACHE PATH "")
set(SQLite3_LIBRARY ${CMAKE_CURRENT_LIST_DIR}/prefix/lib/libsqlite3.dll.a CACHE FILEPATH "")
set(PostgreSQL_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR}/prefix/include CACHE PATH "")
set(PostgreSQL_LIBRARY ${CMAKE_CURRENT_LIST_DIR}/prefix/lib/libpq.dll.a CACHE FILEPATH "")
EOF
}

# A finished prefix in the cache: copy it and stop.
if [ -f "$cache/status" ]; then
    rm -rf "$dest" && mkdir -p "$(dirname "$dest")" && cp -a "$cache" "$dest"
    write_toolchain_file "$dest"
    took "prefix taken from $cache"
    exit 0
fi

"$top/scripts/install-deps.sh" build windows
prefix=$dest/prefix
work=$dest/work
mkdir -p "$prefix" "$work"
write_toolchain_file "$dest"
cmake_cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$dest/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$prefix")

# apt-get source needs deb-src lines: where the machine has none, add them for the mirrors, suites and
# components of its deb lines.
ensure_deb_src() {
    if grep -rqsE '^(deb-src |Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return
    fi
    local list=/etc/apt/sources.list.d/plattwart-deb-src.sources
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && [ "$f" != "$list" ] && sed -E 's/^Types:.*/Types: deb-src/' "$f" && echo
    done > "$list.tmp"
    if [ -f /etc/apt/sources.list ]; then
        sed -nE 's/^deb (.*)/deb-src \1/p' /etc/apt/sources.list > /etc/apt/sources.list.d/plattwart-deb-src.list
    fi
    mv "$list.tmp" "$list"
    say "added deb-src lines ($list)"
    apt-get update -qq
}

# Unpacks a Debian source package (checked by apt against the signed index) into $work, once. The
# versions the index names are tried newest first: a mirror may lack the newest one's files (the
# security archive answers 404 for its sources here).
fetch_source() {
    local package=$1
    local found version
    found=$(find "$work" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1)
    if [ -z "$found" ]; then
        : > "$work/$package.source.log"
        for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -rV); do
            (cd "$work" && apt-get source -qq "$package=$version" >>"$work/$package.source.log" 2>&1) && break
        done
        found=$(find "$work" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1)
        [ -n "$found" ] || return 1
    fi
    echo "$found"
}

# qtbase: a named prefix, the checked tarball, or a build from Debian's qt6-base.
qtbase() {
    if [ -n "${PLATTWART_MINGW_PREFIX:-}" ]; then
        say "qtbase from $PLATTWART_MINGW_PREFIX"
        cp -a "$PLATTWART_MINGW_PREFIX/." "$prefix/"
    elif [ -f "$shared_tarball" ]; then
        (cd "$(dirname "$shared_tarball")" && sha256sum --quiet -c "$(basename "$shared_tarball").sha256") \
            || { say "the checksum of $shared_tarball does not match: not used" >&2; exit 1; }
        say "qtbase from $shared_tarball (sha256 checked)"
        tar xJf "$shared_tarball" -C "$prefix" --strip-components=1
    else
        say "no ready qtbase: cross-building Debian's qt6-base (about an hour)"
        local src
        src=$(fetch_source qt6-base)
        cmake "${cmake_cross[@]}" -S "$src" -B "$work/qtbase-build" -DBUILD_SHARED_LIBS=ON \
            -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF \
            -DFEATURE_network=OFF -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF \
            -DFEATURE_testlib=ON -DFEATURE_sql_sqlite=OFF -DFEATURE_sql_odbc=OFF -DFEATURE_sql_psql=OFF \
            -DFEATURE_sql_mysql=OFF -DFEATURE_icu=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF \
            -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF \
            -DFEATURE_system_jpeg=OFF -DFEATURE_jpeg=OFF -DFEATURE_tabletevent=OFF -DFEATURE_dynamicgl=OFF \
            >"$work/qtbase-configure.log"
        cmake --build "$work/qtbase-build" -j"$jobs" >"$work/qtbase-build.log"
        cmake --install "$work/qtbase-build" >"$work/qtbase-install.log"
    fi
}

# SQLite as a DLL, which the programs and sqlite3.exe load.
sqlite() {
    local src
    src=$(fetch_source sqlite3)
    if [ ! -f "$src/sqlite3.c" ] || [ ! -f "$src/shell.c" ]; then
        (cd "$src" && ./configure -q >"$work/sqlite-configure.log" && make -s sqlite3.c shell.c >"$work/sqlite-make.log")
    fi
    [ -f "$work/libsqlite3-0.dll" ] || x86_64-w64-mingw32-gcc-posix -O2 -shared -o "$work/libsqlite3-0.dll" "$src/sqlite3.c" \
        -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_UNLOCK_NOTIFY \
        -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_SECURE_DELETE -DSQLITE_MAX_SCHEMA_RETRY=25 \
        -DSQLITE_API='__declspec(dllexport)' -Wl,--out-implib,"$work/libsqlite3.dll.a"
    cp "$work/libsqlite3-0.dll" "$prefix/bin/libsqlite3-0.dll"
    cp "$work/libsqlite3.dll.a" "$prefix/lib/"
    cp "$src/sqlite3.h" "$src/sqlite3ext.h" "$prefix/include/"
    # The sqlite3 tool, with which an administrator makes the database from schema\sqlite.sql.
    x86_64-w64-mingw32-gcc-posix -O2 -o "$prefix/bin/sqlite3.exe" "$src/shell.c" -I"$prefix/include" \
        -L"$prefix/lib" -lsqlite3
    say "sqlite3 $(sed -nE 's/^#define SQLITE_VERSION +"(.*)"/\1/p' "$src/sqlite3.h") built"
}

# libpq from PostgreSQL's source, without OpenSSL (no Windows build of it in Debian).
libpq() {
    local src
    src=$(fetch_source postgresql-15)
    local build=$work/postgresql-build
    mkdir -p "$build"
    [ -f "$build/config.status" ] || (cd "$build" && "$src/configure" --host=x86_64-w64-mingw32 \
        CC=x86_64-w64-mingw32-gcc-posix --without-readline --without-zlib --without-icu --without-openssl \
        --without-gssapi --without-ldap --prefix="$prefix" >"$work/libpq-configure.log" 2>&1)
    for part in src/include src/common src/port src/interfaces/libpq; do
        make -s -C "$build/$part" -j"$jobs" >>"$work/libpq-make.log"
    done
    cp "$build/src/interfaces/libpq/libpq.dll" "$prefix/bin/"
    # On Windows the build's libpq.a is the DLL's import library.
    cp "$build/src/interfaces/libpq/libpq.a" "$prefix/lib/libpq.dll.a"
    cp "$src/src/interfaces/libpq/libpq-fe.h" "$src/src/interfaces/libpq/libpq-events.h" \
        "$src/src/include/postgres_ext.h" "$build/src/include/pg_config_ext.h" "$build/src/include/pg_config.h" "$prefix/include/"
    say "libpq $(basename "$src") built"
}

ensure_deb_src
qtbase
sqlite
libpq
echo "complete: qtbase, sqlite3, libpq" > "$dest/status"

mkdir -p "$cache"
rm -rf "${cache:?}"/*
cp -a "$prefix" "$cache/prefix"
cp "$dest/status" "$dest/mingw-w64.cmake" "$cache/"
took "prefix built in $prefix, kept in $cache"
