#!/usr/bin/env bash
# Builds the Debian packages, installs them on this machine and checks them end to end: plattwart depends on no
# Qt Gui or Widgets library, and without plattwart-viewer the recorder records (with a display too), "/gui" names
# the package to install and the morning report goes without pictures; plattwart-viewer brings the viewer, the
# window module and the pictures. The installed recorder
# records into the default SQLite database and, as the recorder role, into a PostgreSQL server of its own
# (port PLATTWART_PACKAGE_PG_PORT, else a free one); the roles are refused what they must not do; the installed
# plattwart-report reads both; the units and desktop entries validate, and where systemd runs it restarts a
# failed run; "laufwerke.ini" lives in /etc/plattwart and the recorder follows it; removing the package keeps
# the configuration and every database, purging removes the configuration and the password files and keeps
# the databases; an earlier database of either engine is upgraded (SQLite's default by the package, a
# PostgreSQL one by its script, twice) and recorded into.
# Needs root and a machine without Plattwart installed (a CI machine); works without systemd or a display.
# Everything it installed or created is removed again at the end.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$top/build-package}

prefix=/opt/plattwart
ini=/etc/plattwart/plattwart.ini
pin_file=/etc/plattwart/laufwerke.ini
datadir=/var/lib/plattwart
sqlite_db=$datadir/plattwart.db
user=plattwart
units=/lib/systemd/system
host=$(uname -n | cut -c1-50)
export DEBIAN_FRONTEND=noninteractive

fail() { echo "FAIL: $*" >&2; exit 1; }
ok() { echo "ok: $*"; }

[ "$(id -u)" -eq 0 ] || fail "run as root"
if dpkg-query -W -f='${Status}' plattwart plattwart-viewer 2>/dev/null | grep -qv 'not-installed' \
    || [ -e /etc/plattwart ] || [ -e "$datadir" ] || [ -e "$prefix" ] || getent passwd "$user" >/dev/null; then
    fail "Plattwart is (or was) installed here; this test only runs on a machine without it"
fi

cluster=""
cleanup() {
    [ -z "$cluster" ] || "$top/scripts/pg-test-server.sh" stop "$cluster"
    dpkg --purge plattwart-viewer plattwart >/dev/null 2>&1 || true
    rm -rf /etc/plattwart "$datadir" "$prefix" /var/lib/plattwart-metriken /var/lib/plattwart-bericht
    if getent passwd "$user" >/dev/null; then deluser --system --quiet "$user" >/dev/null 2>&1 || true; fi
    if getent group "$user" >/dev/null; then delgroup --system --quiet "$user" >/dev/null 2>&1 || true; fi
}
trap cleanup EXIT

apt_get() { apt-get -y -qq -o DPkg::Lock::Timeout=300 "$@"; }
sqlite_count() { sqlite3 "$sqlite_db" "$1"; }
rows_of_host="SELECT count(*) FROM Laufwerke l JOIN Server s ON s.ID = l.ServerID WHERE s.Server = '$host'"

# Runs the service's command line as its user with a clean environment and no display, as systemd does.
run_service() {
    local command
    command=$(sed -n 's/^ExecStart=//p' "$units/plattwart.service")
    # shellcheck disable=SC2086
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME="$datadir" USER="$user" LOGNAME="$user" \
        runuser -u "$user" -- $command
}

# --- build and install ---------------------------------------------------------------------------
"$top/scripts/build.sh" -DBUILD_TESTING=OFF
(cd "$BUILD_DIR" && rm -f plattwart*.deb && cpack -G DEB >/dev/null)
deb=$(ls "$BUILD_DIR"/plattwart_*.deb)
viewer_deb=$(ls "$BUILD_DIR"/plattwart-viewer_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6core6 libsqlite3-0 libpq5; do
    grep -q "$library" <<<"$depends" || fail "package lacks the dependency on $library"
done
! grep -Eq 'libqt6(gui|widgets|charts)|libx11|libgl' <<<"$depends" || fail "plattwart depends on graphics libraries: $depends"
viewer_depends=$(dpkg-deb -f "$viewer_deb" Depends)
for library in "plattwart (= $(dpkg-deb -f "$deb" Version))" libqt6widgets6 qt6-translations-l10n; do
    grep -qF "$library" <<<"$viewer_depends" || fail "plattwart-viewer lacks the dependency on $library"
done
ok "plattwart depends on $depends; plattwart-viewer on $viewer_depends"

# --- the server's package alone ----------------------------------------------------------------------
apt_get install "$deb" >/dev/null
ok "installed $(basename "$deb")"
for program in plattwart plattwart-report; do
    [ -x "$prefix/$program" ] || fail "$prefix/$program missing"
    [ "$(readlink -f "/usr/bin/$program")" = "$prefix/$program" ] || fail "/usr/bin/$program does not lead to $prefix"
    ! ldd "$prefix/$program" | grep -q 'not found' || fail "$program misses libraries"
    ! ldd "$prefix/$program" | grep -Eq 'libQt6(Gui|Widgets)' || fail "$program loads Qt Gui or Widgets"
done
for viewer_file in "$prefix/plattwartViewer" /usr/bin/plattwartViewer "$prefix/libplattwart_window.so" \
    "$prefix/libplattwart_diagramme.so" /usr/share/applications/plattwart-viewer.desktop; do
    [ ! -e "$viewer_file" ] || fail "plattwart brings $viewer_file"
done
! dpkg-query -W -f='${Status}' libqt6gui6 2>/dev/null | grep -q 'ok installed' \
    || echo "note: libqt6gui6 was installed here before; the dependencies above are what counts"
# The usage records nothing; "/gui" without the window module says what to install; with a display but
# without the module the recorder records as without a display (the database is made below by postinst).
usage=$(/usr/bin/plattwart --help) || fail "plattwart --help failed"
grep -q '^Aufruf: plattwart' <<<"$usage" || fail "plattwart --help: $usage"
status=0
gui_message=$(env -i PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen /usr/bin/plattwart /gui 2>&1) || status=$?
[ "$status" -eq 1 ] && grep -q 'apt-get install plattwart-viewer' <<<"$gui_message" \
    || fail "plattwart /gui without the window module: status $status, '$gui_message'"
ok "plattwart --help prints its usage; /gui without plattwart-viewer: $gui_message"
for conffile in "$ini" "$pin_file"; do
    [ "$(readlink -f "$prefix/$(basename "$conffile")")" = "$conffile" ] \
        || fail "$prefix/$(basename "$conffile") does not lead to $conffile"
    dpkg-query --showformat='${Conffiles}' -W plattwart | grep -q " $conffile " || fail "$conffile is no conffile"
done
getent passwd "$user" | grep -q ':/usr/sbin/nologin$' || fail "service user missing or has a login shell"
[ "$(stat -c %U "$sqlite_db")" = "$user" ] || fail "$sqlite_db missing or not owned by $user"
[ "$(sqlite_count 'SELECT count(*) FROM Laufwerke')" -eq 0 ] || fail "plattwart --help or /gui recorded"
[ "$(sqlite_count 'PRAGMA journal_mode')" = wal ] || fail "$sqlite_db is not in WAL mode"
[ -L /etc/systemd/system/timers.target.wants/plattwart.timer ] || fail "timer not enabled"
[ ! -e /etc/systemd/system/timers.target.wants/plattwart-metriken.timer ] || fail "the metrics timer is enabled"
[ ! -e /etc/systemd/system/timers.target.wants/plattwart-bericht.timer ] || fail "the report timer is enabled"
ok "programs, links, conffiles $ini and $pin_file, service user, default database, timer enabled, metrics and report timers not"

# systemd-analyze ignores a misspelt or misplaced setting with no more than a warning.
verify_output=$(systemd-analyze verify "$units/plattwart.service" "$units/plattwart.timer" \
        "$units/plattwart-metriken.service" "$units/plattwart-metriken.timer" \
        "$units/plattwart-bericht.service" "$units/plattwart-bericht.timer" 2>&1) \
    || fail "the units do not verify: $verify_output"
[ -z "$verify_output" ] || fail "systemd-analyze warns about the units: $verify_output"
# The daily run: delayed at random, and a failed run tried again three times, ten minutes apart.
unit_setting() { sed -n "s/^$2=//p" "$units/$1"; }
[ "$(unit_setting plattwart.timer RandomizedDelaySec)" = 10min ] || fail "the timer has no random delay"
[ "$(unit_setting plattwart.service Restart)" = on-failure ] || fail "the service is not restarted on failure"
[ "$(unit_setting plattwart.service RestartSec)" = 10min ] || fail "the service does not wait 10 minutes to restart"
[ "$(unit_setting plattwart.service StartLimitBurst)" = 4 ] || fail "the service's runs are not limited to four"
ok "units validate"

# --- the installed recorder against SQLite ---------------------------------------------------------
run_service || fail "the installed recorder failed against SQLite"
[ -f "$datadir/laufwerke.state" ] || fail "the recorder kept no drive letters in $datadir"
[ "$(sqlite_count "$rows_of_host")" -gt 0 ] || fail "no rows for $host in $sqlite_db"
sqlite_rows=$(sqlite_count 'SELECT count(*) FROM Laufwerke')
ok "recorded $sqlite_rows drive rows into $sqlite_db"
# With a display the recorder would show its window; without the window module it records all the same.
env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME="$datadir" QT_QPA_PLATFORM=offscreen \
    runuser -u "$user" -- /usr/bin/plattwart || fail "the recorder with a display but no window module failed"
[ "$(sqlite_count 'SELECT count(*) FROM Laufwerke')" -gt "$sqlite_rows" ] || fail "the recorder with a display recorded nothing"
sqlite_rows=$(sqlite_count 'SELECT count(*) FROM Laufwerke')
ok "the recorder with a display but without plattwart-viewer records"

# The recorder reads the pins from /etc/plattwart/laufwerke.ini: a pin on a path where nothing is mounted
# is named on standard error, and the run still records.
cp "$pin_file" "$datadir/laufwerke.ini.package"
printf '[Laufwerke]\nQ=/nirgends/plattwart-test\n' > "$pin_file"
run_service 2> "$datadir/pins.stderr" || fail "the recorder failed with a pin in $pin_file"
pin_message=$(grep -m 1 'Q=/nirgends/plattwart-test' "$datadir/pins.stderr") || fail "the recorder did not read $pin_file"
cp "$datadir/laufwerke.ini.package" "$pin_file"
rm -f "$datadir/laufwerke.ini.package" "$datadir/pins.stderr"
sqlite_rows=$(sqlite_count 'SELECT count(*) FROM Laufwerke')
ok "the recorder follows $pin_file: $pin_message"

# The installed report as the service user: today's table holds this machine, the check judges it, and the
# metrics unit's command line writes a file that promtool accepts (its folder made as systemd would).
as_user() { env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME="$datadir" runuser -u "$user" -- "$@"; }
as_user /usr/bin/plattwart-report tag | grep -qF "$host" || fail "plattwart-report tag does not list $host"
status=0
check_line=$(as_user /usr/bin/plattwart-report pruefen) || status=$?
[ "$status" -le 2 ] && grep -q '^PLATTWART [A-Z]* - .* | ' <<<"$check_line" || fail "plattwart-report pruefen: $status, $check_line"
metrics_dir=/var/lib/plattwart-metriken
install -d -o "$user" -g "$user" -m 0755 "$metrics_dir"
metrics_command=$(sed -n 's/^ExecStart=//p' "$units/plattwart-metriken.service")
# shellcheck disable=SC2086
as_user $metrics_command || fail "the metrics unit's command failed"
promtool check metrics < "$metrics_dir/plattwart.prom" || fail "promtool rejects $metrics_dir/plattwart.prom"
report_dir=/var/lib/plattwart-bericht
install -d -o "$user" -g "$user" -m 0755 "$report_dir"
report_command=$(sed -n 's/^ExecStart=//p' "$units/plattwart-bericht.service")
# shellcheck disable=SC2086
as_user $report_command || fail "the report unit's command failed"
grep -qF "Plattwart-Bericht vom $(date +%d.%m.%Y)" "$report_dir/bericht.html" || fail "$report_dir/bericht.html is no report of today"
ok "the installed plattwart-report: tag, pruefen ($status), metriken, bericht"
# Pictures need plattwart-viewer: without it the page has none and standard error names the package. Every
# drive is a problem drive, which gets a picture, while the free share warns below 100 %.
picture_page=$datadir/bilder.html
cp "$ini" "$datadir/ini.package"
printf '\n[Schwellen]\nWarnung=100 %%\n' >> "$ini"
as_user /usr/bin/plattwart-report bericht --alle --html "$picture_page" 2> "$datadir/bilder.stderr" \
    || fail "plattwart-report bericht without the pictures' module failed: $(cat "$datadir/bilder.stderr")"
! grep -q 'data:image/png' "$picture_page" || fail "a page with pictures without plattwart-viewer"
grep -q 'Ohne Diagramme: .* plattwart-viewer' "$picture_page" || fail "the page without pictures does not say why"
grep -q 'plattwart-viewer' "$datadir/bilder.stderr" || fail "without plattwart-viewer: '$(cat "$datadir/bilder.stderr")'"
ok "without plattwart-viewer the report has no pictures: $(cat "$datadir/bilder.stderr")"

# --- the viewer's package --------------------------------------------------------------------------
apt_get install "$viewer_deb" >/dev/null
for file in plattwartViewer libplattwart_window.so libplattwart_diagramme.so; do
    [ -f "$prefix/$file" ] || fail "$prefix/$file missing"
    ! ldd "$prefix/$file" | grep -q 'not found' || fail "$file misses libraries"
done
[ "$(readlink -f /usr/bin/plattwartViewer)" = "$prefix/plattwartViewer" ] || fail "/usr/bin/plattwartViewer does not lead to $prefix"
desktop-file-validate /usr/share/applications/plattwart.desktop /usr/share/applications/plattwart-viewer.desktop
# Started from its desktop entry without a display, the viewer says so and ends with status 1.
status=0
viewer_message=$(env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin runuser -u "$user" -- /usr/bin/plattwartViewer 2>&1) || status=$?
if [ "$status" -ne 1 ] || [ -z "$viewer_message" ]; then
    fail "the viewer without a display: status $status, '$viewer_message'"
fi
# The recorder's window opens (offscreen) and records nothing.
status=0
timeout 5 env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$datadir" QT_QPA_PLATFORM=offscreen runuser -u "$user" -- /usr/bin/plattwart /gui \
    >/dev/null 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "plattwart /gui with plattwart-viewer ended with status $status instead of showing its window"
[ "$(sqlite_count 'SELECT count(*) FROM Laufwerke')" -eq "$sqlite_rows" ] || fail "plattwart /gui recorded"
as_user /usr/bin/plattwart-report bericht --alle --html "$picture_page" || fail "plattwart-report bericht with pictures failed"
grep -q 'data:image/png' "$picture_page" || fail "no pictures with plattwart-viewer"
cp "$datadir/ini.package" "$ini"
rm -f "$picture_page" "$datadir/bilder.stderr" "$datadir/ini.package"
ok "plattwart-viewer: the viewer starts ($viewer_message), /gui shows its window, the report has pictures"

# --- the installed recorder against PostgreSQL, as the recorder role --------------------------------
cluster=$(mktemp -d /tmp/plattwart-package-pg.XXXXXX)
"$top/scripts/pg-test-server.sh" start "$cluster" ${PLATTWART_PACKAGE_PG_PORT:+"$PLATTWART_PACKAGE_PG_PORT"}
# shellcheck disable=SC1091
. "$cluster/env"
port=$PLATTWART_TEST_PG_PORT
superuser() { psql -X -q -v ON_ERROR_STOP=1 -h "$PLATTWART_TEST_PG_SOCKET_DIR" -p "$port" -U postgres "$@"; }
superuser -d postgres -c 'CREATE DATABASE plattwart'
superuser -d plattwart -f "$prefix/schema/postgresql.sql"
superuser -d plattwart -f "$prefix/schema/postgresql-roles.sql"
superuser -d plattwart -f "$prefix/schema/postgresql-roles.sql"   # may run again
recorder_pw=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
viewer_pw=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
superuser -d postgres -v pw="$recorder_pw" <<<"ALTER ROLE plattwart_recorder PASSWORD :'pw';"
superuser -d postgres -v pw="$viewer_pw" <<<"ALTER ROLE plattwart_viewer PASSWORD :'pw';"

# The administrator's edit of the configuration; the password lives in the service user's ~/.pgpass.
cat > "$ini" <<INI
[DB]
Provider=Provider=PostgreSQL;Host=127.0.0.1;Port=$port;Database=plattwart;User ID=plattwart_recorder
INI
install -o "$user" -g "$user" -m 600 /dev/null "$datadir/.pgpass"
echo "127.0.0.1:$port:plattwart:plattwart_recorder:$recorder_pw" > "$datadir/.pgpass"
run_service || fail "the installed recorder failed against PostgreSQL"
pg_rows() { superuser -d plattwart -tA -c "$rows_of_host"; }
[ "$(pg_rows)" -gt 0 ] || fail "no rows for $host in PostgreSQL"
pg_rows_before=$(pg_rows)
ok "recorded $pg_rows_before drive rows into PostgreSQL as plattwart_recorder"

# A failed run reports status 1 and its reason on standard error, never the password.
sed -i 's/Database=plattwart;/Database=fehlt;/' "$ini"
status=0
run_service 2> "$cluster/stderr" || status=$?
[ "$status" -eq 1 ] || fail "a failed run ended with status $status"
[ -s "$cluster/stderr" ] || fail "a failed run wrote nothing to standard error"
! grep -qF "$recorder_pw" "$cluster/stderr" || fail "a failed run showed the password"
ok "a failed run ends with status 1 and a message: $(head -n1 "$cluster/stderr")"

# Where systemd runs, the service itself tries a failed run again: three restarts, then the start limit.
# A drop-in shortens the wait between them for the test.
if [ -d /run/systemd/system ]; then
    dropin=/run/systemd/system/plattwart.service.d
    mkdir -p "$dropin"
    printf '[Service]\nRestartSec=2s\n' > "$dropin/zz-package-test.conf"
    systemctl daemon-reload
    systemctl reset-failed plattwart.service 2>/dev/null || true
    systemctl start --no-block plattwart.service
    for _ in $(seq 120); do
        [ "$(systemctl show -p Result --value plattwart.service)" != start-limit-hit ] || break
        sleep 1
    done
    restarts=$(systemctl show -p NRestarts --value plattwart.service)
    result=$(systemctl show -p Result --value plattwart.service)
    rm -rf "$dropin"
    systemctl daemon-reload
    systemctl reset-failed plattwart.service 2>/dev/null || true
    [ "$restarts" = 3 ] && [ "$result" = start-limit-hit ] \
        || fail "a failed service run was restarted $restarts times (result $result), not 3 times"
    ok "systemd restarted the failed run 3 times, then stopped"
else
    echo "skip: systemd does not run here, so no real restart (the unit's settings were checked above)"
fi
sed -i 's/Database=fehlt;/Database=plattwart;/' "$ini"

# Each statement must be refused by the server for lack of privilege.
refused() {
    local role=$1 password=$2 statement=$3 output
    if output=$(PGPASSWORD=$password psql -X -q -h 127.0.0.1 -p "$port" -U "$role" -d plattwart \
            -v ON_ERROR_STOP=1 -c "$statement" 2>&1); then
        fail "$role may: $statement"
    fi
    grep -q 'permission denied' <<<"$output" || fail "$role: $statement: $output"
}
refused plattwart_recorder "$recorder_pw" "UPDATE Server SET Server = 'x'"
refused plattwart_recorder "$recorder_pw" "DELETE FROM Server"
refused plattwart_recorder "$recorder_pw" "UPDATE Laufwerke SET Frei = 0"
refused plattwart_recorder "$recorder_pw" "DELETE FROM Laufwerke"
refused plattwart_recorder "$recorder_pw" "TRUNCATE Laufwerke"
refused plattwart_viewer "$viewer_pw" "INSERT INTO Server (Server) VALUES ('x')"
refused plattwart_viewer "$viewer_pw" "INSERT INTO Laufwerke VALUES (1, CURRENT_DATE, LOCALTIME(0), 'C', 1, 1)"
refused plattwart_viewer "$viewer_pw" "UPDATE Laufwerke SET Frei = 0"
viewer_rows=$(PGPASSWORD=$viewer_pw psql -X -tA -h 127.0.0.1 -p "$port" -U plattwart_viewer -d plattwart -c "$rows_of_host")
[ "$viewer_rows" -eq "$pg_rows_before" ] || fail "plattwart_viewer reads $viewer_rows rows, not $pg_rows_before"
ok "the roles may do only what they need"

# --- an earlier PostgreSQL database: upgraded with the installed script, again without a change, recorded into
earlier_schema=$top/tests/support/database/earlier-schema
superuser -d postgres -c 'CREATE DATABASE plattwart_frueher'
superuser -d plattwart_frueher -f "$earlier_schema/postgresql.sql"
superuser -d plattwart_frueher -c "INSERT INTO Server (Server) VALUES ('alt');
    INSERT INTO Laufwerke VALUES (1, CURRENT_DATE - 1, TIME '06:00:00', 'C', 1000, 500)"
superuser -d plattwart_frueher -f "$prefix/schema/postgresql.sql"
superuser -d plattwart_frueher -f "$prefix/schema/postgresql-roles.sql"
# pg_dump's \restrict lines carry a key made anew for each dump: they are no part of the schema.
pg_state() {
    pg_dump --schema-only -h "$PLATTWART_TEST_PG_SOCKET_DIR" -p "$port" -U postgres -d plattwart_frueher \
        | grep -v -e '^\\restrict ' -e '^\\unrestrict '
    superuser -d plattwart_frueher -tA -c 'SELECT * FROM Laufwerksstand ORDER BY 1, 2' -c 'SELECT * FROM Schemaversion'
}
# What the drive table holds and a rebuild would not, either way: nothing.
drive_table_differs() {
    superuser -d "$1" -tA -c '(SELECT * FROM Laufwerksstand EXCEPT SELECT * FROM Laufwerksstand_Berechnet)
        UNION ALL (SELECT * FROM Laufwerksstand_Berechnet EXCEPT SELECT * FROM Laufwerksstand)'
}
upgraded_state=$(pg_state)
superuser -d plattwart_frueher -f "$prefix/schema/postgresql.sql"
[ "$(pg_state)" = "$upgraded_state" ] || fail "the upgrade script run twice changed the database"
[ "$(superuser -d plattwart_frueher -tA -c 'SELECT Version FROM Schemaversion')" = 3 ] || fail "no schema version 3"
cp "$ini" "$cluster/ini.current"
sed -i 's/Database=plattwart;/Database=plattwart_frueher;/' "$ini"
echo "127.0.0.1:$port:plattwart_frueher:plattwart_recorder:$recorder_pw" >> "$datadir/.pgpass"
run_service || fail "the installed recorder failed against the upgraded database"
cp "$cluster/ini.current" "$ini"
[ "$(superuser -d plattwart_frueher -tA -c "SELECT count(*) FROM Laufwerksstand l JOIN Server s ON s.ID = l.ServerID
    WHERE s.Server = '$host'")" -gt 0 ] || fail "the recording did not reach the upgraded drive table"
[ -z "$(drive_table_differs plattwart_frueher)" ] || fail "the upgraded drive table disagrees with Laufwerke"
ok "an earlier PostgreSQL database upgraded, unchanged by a second run, recorded into"

# --- removal keeps the configuration and the databases ----------------------------------------------
cp "$ini" "$cluster/ini.admin"
apt_get remove plattwart >/dev/null
! dpkg-query -W -f='${Status}' plattwart-viewer 2>/dev/null | grep -q 'ok installed' || fail "plattwart-viewer stays without plattwart"
if [ -e "$prefix/plattwart" ] || [ -e /usr/bin/plattwart ] || [ -e /usr/bin/plattwart-report ] \
    || [ -e "$prefix/plattwartViewer" ] || [ -e /usr/bin/plattwartViewer ]; then
    fail "programs left after removal"
fi
[ ! -e "$metrics_dir/plattwart.prom" ] || fail "removal left the metrics, which node_exporter would serve stale"
cmp -s "$ini" "$cluster/ini.admin" || fail "removal changed or removed $ini"
[ "$(sqlite_count 'SELECT count(*) FROM Laufwerke')" -eq "$sqlite_rows" ] || fail "removal touched $sqlite_db"
ok "removal kept $ini and $sqlite_db"

# The default database as the previous version made it, with the same rows: the package upgrades it.
earlier_db=$datadir/frueher.db
sqlite3 -bail "$earlier_db" < "$earlier_schema/sqlite.sql" >/dev/null
sqlite3 -bail "$earlier_db" "ATTACH '$sqlite_db' AS jetzt; INSERT INTO Server SELECT * FROM jetzt.Server;
    INSERT INTO Laufwerke SELECT * FROM jetzt.Laufwerke"
chown "$user:$user" "$earlier_db"
chmod 0660 "$earlier_db"
rm -f "$sqlite_db-wal" "$sqlite_db-shm"
mv "$earlier_db" "$sqlite_db"
apt_get install "$deb" >/dev/null
[ "$(sqlite_count 'SELECT Version FROM Schemaversion')" = 3 ] || fail "installing did not upgrade $sqlite_db"
[ -z "$(sqlite_count 'SELECT * FROM Laufwerksstand EXCEPT SELECT * FROM Laufwerksstand_Berechnet')" ] \
    && [ "$(sqlite_count 'SELECT count(*) FROM Laufwerksstand')" -gt 0 ] || fail "the upgraded drive table disagrees"
ok "installing upgraded the earlier $sqlite_db"
cmp -s "$ini" "$cluster/ini.admin" || fail "reinstalling replaced the administrator's $ini"
[ "$(sqlite_count 'SELECT count(*) FROM Laufwerke')" -eq "$sqlite_rows" ] || fail "reinstalling touched $sqlite_db"
run_service || fail "the reinstalled recorder failed"
[ "$(pg_rows)" -gt "$pg_rows_before" ] || fail "no new rows in PostgreSQL after reinstalling"
ok "reinstalling kept both and records again"

# Purging removes the configuration and the password files, keeps the databases and the user, and says so.
install -m 600 /dev/null /etc/plattwart/pgpass
purge_output=$(apt_get purge plattwart 2>&1)
[ "$(sqlite_count 'SELECT count(*) FROM Laufwerke')" -eq "$sqlite_rows" ] || fail "purging touched $sqlite_db"
[ ! -e /etc/systemd/system/timers.target.wants/plattwart.timer ] || fail "timer still enabled after purge"
for gone in "$ini" "$pin_file" "$datadir/.pgpass" /etc/plattwart/pgpass /etc/plattwart "$prefix"; do
    [ ! -e "$gone" ] || fail "$gone is left after purge"
done
getent passwd "$user" >/dev/null || fail "purging removed the user $user that owns the databases"
grep -q "kept the databases in $datadir" <<<"$purge_output" || fail "purge does not say what it keeps: $purge_output"
grep -q "removed $datadir/.pgpass" <<<"$purge_output" || fail "purge does not say what it removed: $purge_output"
ok "purging removed the configuration and the password files, kept $sqlite_db and the user"
echo "Package test passed."
