#!/usr/bin/env bash
# Installs what running and building need (not the test tools), builds, gives recorder, viewer and
# plattwart-report one SQLite database (build/recorder/plattwart.db, see local-database.sh) and records this machine once.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" run build
export BUILD_DIR=${BUILD_DIR:-$top/build}
"$top/scripts/build.sh" -DBUILD_TESTING=OFF -DPLATTWART_BENCH=OFF
"$top/scripts/local-database.sh" "$BUILD_DIR"
bin="$BUILD_DIR/recorder"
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
echo "The viewer shows it: $BUILD_DIR/viewer/plattwartViewer (in a desktop session)," \
     "and $BUILD_DIR/report/plattwart-report tag"
