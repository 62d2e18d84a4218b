#!/bin/sh
# The retention purge on SQLite: deleting every row before DAY (default 2024-06-01) of a fleet of MACHINES
# (default 2000) x 5 drives x 200 days from 2024-01-01 to 2024-07-18 (2 million rows; by default 1.52 million
# deleted, 420 000 of them inside their drive's window of 90 days), once as a plain DELETE (each row in the
# window computes its drive anew) and once between the two statements of Laufwerksstand_Sammeln (each touched
# drive computed once), on copies of one database. Prints the seconds of each, whether the drive table then
# equals its rebuild, and the load average.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
machines=${1:-2000}
day=${2:-2024-06-01}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
db=$dir/plattwart.db
sqlite3 "$db" < "$top/schema/sqlite.sql"
# The rows go in without the insert trigger; the schema script then puts it back and rebuilds the drive table.
sqlite3 -bail "$db" "DROP TRIGGER Laufwerksstand_Einfuegen;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $machines)
INSERT INTO Server (Server) SELECT 'pc' || i FROM n;
WITH RECURSIVE d(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM d WHERE j < 199),
    l(b) AS (VALUES ('C'), ('D'), ('E'), ('F'), ('G'))
INSERT INTO Laufwerke SELECT s.ID, date('2024-01-01', j || ' days'), '06:00:00', b, 1000000, 900000 - j * 100
FROM Server s, d, l;"
sqlite3 "$db" < "$top/schema/sqlite.sql"
cp "$db" "$dir/plain.db"
cp "$db" "$dir/collected.db"

seconds() {
    start=$(date +%s.%N)
    sqlite3 -bail "$1" "$2"
    echo "$(date +%s.%N) - $start" | bc
}
agrees() {
    sqlite3 "$1" "SELECT (SELECT count(*) FROM (SELECT * FROM Laufwerksstand EXCEPT SELECT * FROM Laufwerksstand_Berechnet))
        + (SELECT count(*) FROM (SELECT * FROM Laufwerksstand_Berechnet EXCEPT SELECT * FROM Laufwerksstand)) = 0"
}
purge="DELETE FROM Laufwerke WHERE Datum < '$day'"
collected="BEGIN IMMEDIATE; INSERT INTO Laufwerksstand_Sammeln VALUES (1); $purge; DELETE FROM Laufwerksstand_Sammeln; COMMIT"
echo "rows: $(sqlite3 "$db" 'SELECT count(*) FROM Laufwerke')," \
    "deleted: $(sqlite3 "$db" "SELECT count(*) FROM Laufwerke WHERE Datum < '$day'")"
echo "collected: $(seconds "$dir/collected.db" "$collected") s, agrees: $(agrees "$dir/collected.db")"
echo "plain: $(seconds "$dir/plain.db" "$purge") s, agrees: $(agrees "$dir/plain.db")"
uptime
