#!/usr/bin/env bash
# Cross-builds plattwart.exe, plattwartViewer.exe and plattwart-report.exe for 64-bit Windows and gathers them
# with the DLLs and Qt plugins they need, sqlite3.exe, the schema scripts and a sample plattwart.ini into
# build-windows/dist/, the folder an administrator copies (zipped as build-windows/plattwart-windows.zip).
#   build.sh [CMAKE_OPTIONS...]
# The toolchain comes from scripts/windows/toolchain.sh (build-windows/toolchain, made when missing). The
# test programs that tests/ builds for Windows are built too; ctest in build-windows/build runs them under Wine.
set -euo pipefail
shopt -s inherit_errexit
top=$(cd "$(dirname "$0")/../.." && pwd)
out=$top/build-windows
toolchain=$out/toolchain
dist=$out/dist
started=$SECONDS

[ -f "$toolchain/status" ] || "$top/scripts/windows/toolchain.sh" "$toolchain"
launcher=()
! command -v ccache >/dev/null || launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -G Ninja -S "$top" -B "$out/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/lib/wine/wine64 \
    "${launcher[@]}" "$@" >"$out/configure.log"
cmake --build "$out/build" -j"${PLATTWART_JOBS:-4}"

prefix=$toolchain/prefix
# Where the DLLs that the programs import are found: Qt, SQLite and libpq, then mingw's runtime.
dll_folders=("$prefix/bin" "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"
    /usr/x86_64-w64-mingw32/lib)

# Windows' names know no case: LIBPQ.dll is libpq.dll.
find_dll() {
    find "${dll_folders[@]}" -maxdepth 1 -iname "$1" -print -quit
}

# Copies every DLL that a program or DLL of dist imports and that is not Windows' own, until none is missing.
gather_dlls() {
    local changed=1 file name found
    while [ $changed -eq 1 ]; do
        changed=0
        while IFS= read -r file; do
            while IFS= read -r name; do
                [ -z "$(find "$dist" -maxdepth 1 -iname "$name")" ] || continue
                found=$(find_dll "$name")
                [ -n "$found" ] || continue
                cp "$found" "$dist/"
                changed=1
            done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
        done < <(find "$dist" -name '*.dll' -o -name '*.exe')
    done
}

rm -rf "$dist" && mkdir -p "$dist/platforms" "$dist/styles" "$dist/schema"
cp "$out/build/recorder/plattwart.exe" "$out/build/recorder/libplattwart_window.dll" \
    "$out/build/report/plattwart-report.exe" "$out/build/viewer/plattwartViewer.exe" "$prefix/bin/sqlite3.exe" "$dist/"
cp "$prefix/plugins/platforms/qwindows.dll" "$prefix/plugins/platforms/qoffscreen.dll" "$dist/platforms/"
cp "$prefix"/plugins/styles/*.dll "$dist/styles/" 2>/dev/null || rmdir "$dist/styles"
cp "$top/schema/sqlite.sql" "$top/schema/postgresql.sql" "$top/schema/postgresql-roles.sql" "$dist/schema/"
sed 's/$/\r/' "$top/scripts/windows/plattwart.ini" > "$dist/plattwart.ini"
gather_dlls
x86_64-w64-mingw32-strip --strip-unneeded "$dist"/*.exe "$dist"/*.dll "$dist"/*/*.dll

rm -f "$out/plattwart-windows.zip"
(cd "$dist" && zip -qr "$out/plattwart-windows.zip" .)
echo "build.sh: $dist and $out/plattwart-windows.zip ($(du -sh "$dist" | cut -f1)) in $((SECONDS - started)) s."
