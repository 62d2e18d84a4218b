#!/usr/bin/env bash
# The Windows part of CI: builds the Windows programs (scripts/windows/build.sh) and runs them under Wine, as
# root. In a throwaway WINEPREFIX (build-windows/wine) D: is a real ext4 image mounted through a loop device,
# E: a network drive and F: a CD-ROM drive. Then: the test programs built for Windows run as .exe; the
# folder build-windows/dist is copied to C:\Plattwart as the README says and plattwart.exe records, without a
# display, into SQLite and into a PostgreSQL test server on 127.0.0.1 (port PLATTWART_WINDOWS_PG_PORT,
# else a free one); the Linux build's plattwart-report (BUILD_DIR, default build/) reads those rows; under
# Xvfb "plattwart.exe /gui" and plattwartViewer.exe show them, the viewer's grid, "Übersicht" and "Verlauf"
# checked through Qt Test (screenshots in build-windows/screens).
# Without a toolchain at hand (the cache /var/cache/plattwart-mingw or PLATTWART_MINGW_CACHE,
# PLATTWART_MINGW_PREFIX or the tarball in ../shared/windows) it prints one line and ends, unless
# PLATTWART_WINDOWS_TOOLCHAIN=build asks for the toolchain's build (about an hour and a half with qtbase).
set -euo pipefail
shopt -s inherit_errexit
top=$(cd "$(dirname "$0")/../.." && pwd)
out=$top/build-windows
linux_build=${BUILD_DIR:-$top/build}
started=$SECONDS

if [ ! -f "${PLATTWART_MINGW_CACHE:-/var/cache/plattwart-mingw}/status" ] && [ -z "${PLATTWART_MINGW_PREFIX:-}" ] \
    && [ ! -f "$top/../shared/windows/qtbase-6.4.2-mingw.tar.xz" ] && [ "${PLATTWART_WINDOWS_TOOLCHAIN:-}" != build ]; then
    echo "Windows: skipped: no mingw-w64 toolchain at hand (PLATTWART_WINDOWS_TOOLCHAIN=build builds one, about an hour and a half)."
    exit 0
fi
"$top/scripts/install-deps.sh" windows
"$top/scripts/windows/toolchain.sh" "$out/toolchain"
"$top/scripts/windows/build.sh"

wine=/usr/lib/wine/wine64
export WINEPREFIX=$out/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mount_point=$out/drive-d
xvfb_pid=""
pg_cluster=""
cleanup() {
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    ! mountpoint -q "$mount_point" || umount "$mount_point"
    [ -z "$pg_cluster" ] || "$top/scripts/pg-test-server.sh" stop "$pg_cluster"
}
trap cleanup EXIT
fail() { echo "ci.sh: $*" >&2; exit 1; }

# A fresh Wine machine with its drives.
/usr/lib/wine/wineserver -k 2>/dev/null || true
! mountpoint -q "$mount_point" || umount "$mount_point"
rm -rf "$WINEPREFIX" "$out/drive-d.img" "$out/drive-e" "$out/drive-f" "$out/screens"
"$wine" wineboot -i >/dev/null 2>&1
mkdir -p "$mount_point" "$out/drive-e" "$out/drive-f" "$out/screens"
truncate -s 96M "$out/drive-d.img"
mkfs.ext4 -q -F "$out/drive-d.img"
mount -o loop "$out/drive-d.img" "$mount_point"
# Wine takes the label and serial of a drive without a device from these files in its root. Of an ext4
# device it reads no volume information at all: D: has an empty label and serial, as any drive whose
# volume query fails.
printf 'NETZ\n' > "$out/drive-e/.windows-label"
printf '0000beef\n' > "$out/drive-e/.windows-serial"
ln -sfn "$mount_point" "$WINEPREFIX/dosdevices/d:"
ln -sfn "$out/drive-e" "$WINEPREFIX/dosdevices/e:"
ln -sfn "$out/drive-f" "$WINEPREFIX/dosdevices/f:"
"$wine" reg add 'HKLM\Software\Wine\Drives' /v 'd:' /d hd /f >/dev/null 2>&1
"$wine" reg add 'HKLM\Software\Wine\Drives' /v 'e:' /d network /f >/dev/null 2>&1
"$wine" reg add 'HKLM\Software\Wine\Drives' /v 'f:' /d cdrom /f >/dev/null 2>&1
/usr/lib/wine/wineserver -w

# The test programs, as .exe.
prefix=$out/toolchain/prefix
windows_path() { "$wine" winepath -w "$1" 2>/dev/null; }
WINEPATH="$(windows_path "$prefix/bin");$(windows_path "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")")"
WINEPATH+=";$(windows_path /usr/x86_64-w64-mingw32/lib)"
export WINEPATH
export QT_PLUGIN_PATH=$prefix/plugins
# QtTest writes to the debugger channel under Wine: a failed test runs again into a file, which is shown.
export PLATTWART_DRIVES="D:3::;E:4:NETZ:0000-BEEF;F:5::"
if ! ctest --test-dir "$out/build" --timeout 300; then
    for test in $(ctest --test-dir "$out/build" -N --rerun-failed | sed -n 's/^ *Test *#[0-9]*: //p'); do
        program=$(find "$out/build/tests" -name "$test.exe" -print -quit)
        (cd "$(dirname "$program")" && "$wine" "$test.exe" -o "$out/$test.txt,txt" >/dev/null 2>&1) || true
        cat "$out/$test.txt"
    done
    fail "tests under Wine failed"
fi
unset PLATTWART_DRIVES
unset WINEPATH QT_PLUGIN_PATH

# The folder copied as the README says, a database made with its sqlite3.exe, one recording run.
install=$WINEPREFIX/drive_c/Plattwart
cp -a "$out/dist/." "$install/"
(cd "$install" && "$wine" 'C:\Plattwart\sqlite3.exe' 'C:\Plattwart\plattwart.db' < schema/sqlite.sql >/dev/null)
# Wine's null display driver shows a desktop that nobody sees: the recorder takes the window's path there,
# and a failure would wait in a box for ever.
record() { timeout 120 "$wine" 'C:\Plattwart\plattwart.exe' || fail "plattwart.exe into $1 failed with status $?"; }
record SQLite
# The README's scheduled task; Wine's schtasks creates tasks from XML only.
timeout 60 "$wine" schtasks /Create /SC DAILY /TN Plattwart /TR 'C:\Plattwart\plattwart.exe' >/dev/null 2>&1 \
    || echo "ci.sh: Wine's schtasks cannot create the daily task (status $?): the scheduled run is not tried here."
machine=$(hostname | cut -c1-15 | tr '[:lower:]' '[:upper:]')

# Capacity and free space of a Linux folder in whole MB, as the recorder stores them.
megabytes() {
    stat -f -c '%b %a %S' "$1" | awk '{ printf "%.0f|%.0f\n", $1 * $3 / 1048576, $2 * $3 / 1048576 }'
}
today_sqlite() {
    sqlite3 "$install/plattwart.db" "SELECT l.Laufwerk || '|' || l.Kapazitaet || '|' || l.Frei FROM Laufwerke l
        JOIN Server s ON s.ID = l.ServerID WHERE s.Server = '$machine' AND l.Datum = date('now', 'localtime') ORDER BY 1"
}
check_rows() {
    local rows=$1 where=$2
    grep -qx "D|$(megabytes "$mount_point")" <<<"$rows" || fail "$where: D: is not the image's size: $rows"
    grep -q '^C|' <<<"$rows" || fail "$where: no row for C:: $rows"
    ! grep -qE '^[EF]\|' <<<"$rows" || fail "$where: a network or CD-ROM drive was recorded: $rows"
    echo "ci.sh: $where holds $(wc -l <<<"$rows") drives of $machine: $(tr '\n' ' ' <<<"$rows")"
}
check_rows "$(today_sqlite)" SQLite

# The same machine into PostgreSQL, with the recorder's password in libpq's file for Windows.
# Its data lies in /tmp, which the server's user may enter wherever the clone lies (a clone under /root is closed
# to it).
pg_cluster=$(mktemp -d /tmp/plattwart-windows-pg.XXXXXX)
"$top/scripts/pg-test-server.sh" start "$pg_cluster" ${PLATTWART_WINDOWS_PG_PORT:+"$PLATTWART_WINDOWS_PG_PORT"}
# shellcheck disable=SC1091
. "$pg_cluster/env"
psql_admin() { runuser -u postgres -- psql -h "$PLATTWART_TEST_PG_SOCKET_DIR" -p "$PLATTWART_TEST_PG_PORT" -qAt -v ON_ERROR_STOP=1 "$@"; }
psql_admin -c 'CREATE DATABASE plattwart'
psql_admin -d plattwart < "$top/schema/postgresql.sql" >/dev/null
psql_admin -d plattwart < "$top/schema/postgresql-roles.sql" >/dev/null
password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=')
psql_admin -c "ALTER ROLE plattwart_recorder PASSWORD '$password'" -c "ALTER ROLE plattwart_viewer PASSWORD '$password'"
appdata=$("$wine" cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')
pgpass=$("$wine" winepath -u "$appdata\\postgresql\\pgpass.conf" 2>/dev/null)
mkdir -p "$(dirname "$pgpass")"
printf '127.0.0.1:%s:plattwart:plattwart_recorder:%s\n' "$PLATTWART_TEST_PG_PORT" "$password" > "$pgpass"
pg_line="Provider=Provider=PostgreSQL;Host=127.0.0.1;Port=$PLATTWART_TEST_PG_PORT;Database=plattwart;User ID=plattwart_recorder"
cp "$install/plattwart.ini" "$out/plattwart-sqlite.ini"
printf '[DB]\r\n%s\r\n' "$pg_line" > "$install/plattwart.ini"
record PostgreSQL
check_rows "$(psql_admin -d plattwart -c "SELECT l.Laufwerk || '|' || l.Kapazitaet || '|' || l.Frei FROM Laufwerke l
    JOIN Server s ON s.ID = l.ServerID WHERE s.Server = '$machine' AND l.Datum = CURRENT_DATE ORDER BY 1")" PostgreSQL
cp "$out/plattwart-sqlite.ini" "$install/plattwart.ini"

# The Linux programs read the Windows machine's rows: plattwart-report's day (the viewer's day query) and
# overview, on both engines.
reader=$out/linux-reader
rm -rf "$reader" && mkdir -p "$reader"
cp "$linux_build/report/plattwart-report" "$reader/"
printf '%s:%s:plattwart:plattwart_viewer:%s\n' 127.0.0.1 "$PLATTWART_TEST_PG_PORT" "$password" > "$reader/pgpass"
chmod 600 "$reader/pgpass"
for engine in SQLite PostgreSQL; do
    if [ $engine = SQLite ]; then
        printf '[DB]\nProvider=Provider=SQLite;Data Source=%s\n' "$install/plattwart.db" > "$reader/plattwart.ini"
    else
        printf '[DB]\n%s\n' "${pg_line/plattwart_recorder/plattwart_viewer}" > "$reader/plattwart.ini"
    fi
    day=$(PGPASSFILE=$reader/pgpass "$reader/plattwart-report" tag)
    overview=$(PGPASSFILE=$reader/pgpass "$reader/plattwart-report" uebersicht --csv)
    grep -q "$machine" <<<"$day" || fail "$engine: plattwart-report tag shows no row of $machine"
    grep -q "^\"\\?$machine\"\\?,D," <<<"$overview" || fail "$engine: plattwart-report uebersicht lacks $machine D:: $overview"
    echo "ci.sh: plattwart-report on $engine shows $machine:"
    grep "$machine" <<<"$day"
done

# The windows under Xvfb, on a free display of :60 to :69. The headless runs' Wine session ends first: its
# desktop process, started without a display, would otherwise take the windows, and none would be shown.
/usr/lib/wine/wineserver -k 2>/dev/null || true
for n in $(seq 60 69); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=:$n; break; }
done
[ -n "${display:-}" ] || fail "no free X display among :60 to :69"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.2; done

# Waits until a window with that title is shown, then takes the screen into a PNG. xwininfo writes the titles
# in the locale's characters: in C, without LANG, a title with an umlaut is only a conversion failure.
shows_window() {
    local title=$1 picture=$2
    for _ in $(seq 60); do
        if LC_ALL=C.UTF-8 xwininfo -root -tree | grep -qF "$title"; then
            sleep 2
            import -window root "$out/screens/$picture"
            return 0
        fi
        sleep 1
    done
    return 1
}
"$wine" 'C:\Plattwart\plattwart.exe' /gui &
gui_pid=$!
shows_window "Übersicht der Laufwerke" gui.png || fail "plattwart.exe /gui shows no window"
kill "$gui_pid"
"$wine" 'C:\Plattwart\plattwartViewer.exe' &
viewer_pid=$!
shows_window "Anzeige der Laufwerkskapazität" viewer.png || fail "plattwartViewer.exe shows no window"
kill "$viewer_pid"
# The viewer's windows on the SQLite file that plattwart.exe recorded, through Qt Test beside the program (its
# plattwart.ini): the day grid's rows of the machine, "Übersicht", "Verlauf" painted; each window's picture in
# the screenshots' folder. The windows platform draws text under Xvfb, the offscreen one none under Wine.
cp "$out/build/tests/windows/tst_viewerwine.exe" "$install/"
if ! WINEPATH="$(windows_path "$prefix/bin")" PLATTWART_MACHINE=$machine PLATTWART_SHOTS="$(windows_path "$out/screens")" \
    timeout 300 "$wine" 'C:\Plattwart\tst_viewerwine.exe' -platform windows -o "$(windows_path "$out/viewerwine.txt"),txt" \
    >/dev/null 2>&1; then
    cat "$out/viewerwine.txt"
    fail "the viewer's windows under Wine failed"
fi
grep '^Totals' "$out/viewerwine.txt"
rm "$install/tst_viewerwine.exe"
echo "Windows: built and tested under Wine in $((SECONDS - started)) s (screenshots in $out/screens)."
