#!/usr/bin/env bash
# Gives the programs of a build one SQLite database: BUILD_DIR/recorder/plattwart.db from the schema, and
# a "plattwart.ini" beside the recorder, one beside the viewer and one beside plattwart-report that all name
# it. Files already there are kept.   local-database.sh [BUILD_DIR]   (default build/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${BUILD_DIR:-$top/build}}
database="$build/recorder/plattwart.db"
ini() {
    local file="$build/$1/plattwart.ini"
    mkdir -p "$build/$1"
    [ -f "$file" ] || printf '[DB]\nProvider=Provider=SQLite;Data Source=%s\n' "$2" > "$file"
}
mkdir -p "$build/recorder"
[ -f "$database" ] || sqlite3 "$database" < "$top/schema/sqlite.sql" >/dev/null
ini recorder plattwart.db
ini viewer ../recorder/plattwart.db
ini report ../recorder/plattwart.db
