#!/usr/bin/env bash
# Installs what is missing, builds, prepares the default SQLite database beside the recorder
# (build/recorder/plattwart.db and plattwart.ini, kept when present) and records this machine once.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
export BUILD_DIR=${BUILD_DIR:-$top/build}
"$top/scripts/build.sh" -DBUILD_TESTING=OFF -DPLATTWART_BENCH=OFF
bin="$BUILD_DIR/recorder"
[ -f "$bin/plattwart.db" ] || sqlite3 "$bin/plattwart.db" < "$top/schema/sqlite.sql" >/dev/null
[ -f "$bin/plattwart.ini" ] || printf '[DB]\nProvider=Provider=SQLite;Data Source=plattwart.db\n' > "$bin/plattwart.ini"
count_drives() { sqlite3 "$bin/plattwart.db" "SELECT count(*) FROM Laufwerke;"; }
before=$(count_drives)
"$bin/plattwart"
if [ "$(count_drives)" = "$before" ]; then
    echo "No drive was recorded: the recorder found no fixed disk on this machine" \
         "(see \"Drive letters on Linux\" in README.md)." >&2
fi
echo "Recorded into $bin/plattwart.db:"
sqlite3 -header -column "$bin/plattwart.db" \
    "SELECT s.Server, l.Datum, l.Zeit, l.Laufwerk, l.Kapazitaet, l.Frei
     FROM Server s JOIN Laufwerke l ON s.ID = l.ServerID
     ORDER BY l.Datum DESC, l.Zeit DESC, l.Laufwerk LIMIT 20;"
