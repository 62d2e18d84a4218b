#!/usr/bin/env bash
# A large site's morning: RECORDERS recorders (default 1000) started evenly within SPREAD seconds (default
# 60) through PgBouncer in transaction mode with POOL server connections (default 10), into the PostgreSQL
# database of a generated fleet. As root each recorder runs under the name of one of the fleet's machines
# (in a UTS namespace of its own), so its rows go to that machine; otherwise all run under this machine's
# name. Prints how many succeeded and the time from the first start until the last one ended; the rows
# the run added are deleted again, so the fleet stays as generated.
#   load.sh PLATTWART MACHINESxDISKSxDAYS [RECORDERS] [SPREAD] [POOL]
# PLATTWART_TEST_PG names the server (a superuser connection string, as the other benchmarks take it);
# PgBouncer listens on its port + 1.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program=${1:?usage: load.sh PLATTWART MACHINESxDISKSxDAYS [RECORDERS] [SPREAD] [POOL]}
fleet=${2:?fleet size}
recorders=${3:-1000}
spread=${4:-60}
pool=${5:-10}
: "${PLATTWART_TEST_PG:?PLATTWART_TEST_PG names the server}"

setting() { sed -n "s/.*;$1=\([^;]*\).*/\1/p" <<<";$PLATTWART_TEST_PG;"; }
server_port=$(setting Port)
export PGUSER=$(setting 'User ID') PGPASSWORD=$(setting Password)
database=plattwart_bench_$fleet
machines=${fleet%%x*}
sql() { psql -X -q -tA -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$server_port" -d "$database" -c "$1"; }
last_day=$(sql "SELECT max(Datum) FROM Laufwerke")
rows_before=$(sql "SELECT count(*) FROM Laufwerke")

work=$(mktemp -d /tmp/plattwart-load.XXXXXX)
# The pooler runs as postgres where started by root: it must reach its folder.
chmod 755 "$work"
pooler=$work/pooler
cleanup() {
    "$top/scripts/pgbouncer-test.sh" stop "$pooler"
    sql "DELETE FROM Laufwerke WHERE Datum > DATE '$last_day'; DELETE FROM Server WHERE ID > $machines" || true
    rm -rf "$work"
}
trap cleanup EXIT
port=$((server_port + 1))
"$top/scripts/pgbouncer-test.sh" start "$pooler" "$port" "$server_port" transaction "$pool"
mkdir "$work/program"
cp "$program" "$work/program/plattwart"
umask 077
printf '[DB]\nProvider=Provider=PostgreSQL;Host=127.0.0.1;Port=%s;Database=%s;User ID=%s;Password=%s\n' \
    "$port" "$database" "$PGUSER" "$PGPASSWORD" > "$work/program/plattwart.ini"

run_one() {
    local name
    printf -v name 'rechner%04d' $(( ($1 * 7919) % machines + 1 ))
    if [ "$(id -u)" -eq 0 ]; then
        unshare --uts sh -c 'hostname "$1" && exec "$2"' sh "$name" "$work/program/plattwart"
    else
        "$work/program/plattwart"
    fi
} 

# The i-th recorder starts at i × SPREAD / RECORDERS seconds; a launcher that falls behind (a loaded
# machine) starts the next one at once.
started_ms=$(date +%s%3N)
pids=()
for i in $(seq "$recorders"); do
    run_one "$i" > /dev/null 2> "$work/$i.err" &
    pids+=($!)
    ahead_ms=$(( started_ms + i * spread * 1000 / recorders - $(date +%s%3N) ))
    [ "$ahead_ms" -le 0 ] || sleep "$(printf '%d.%03d' $((ahead_ms / 1000)) $((ahead_ms % 1000)))"
done
last_start_ms=$(date +%s%3N)
failed=0
for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || { failed=$((failed + 1)); [ "$failed" -gt 3 ] || head -n1 "$work/$((i + 1)).err" >&2; }
done
ended_ms=$(date +%s%3N)
rows_added=$(( $(sql "SELECT count(*) FROM Laufwerke") - rows_before ))
printf '\npostgresql: %d recorders within %d s through PgBouncer (transaction mode, %d server connections) into %s\n' \
    "$recorders" "$spread" "$pool" "$fleet"
printf '  succeeded         %d of %d (%d drive rows added)\n' "$((recorders - failed))" "$recorders" "$rows_added"
printf '  last one started  %d.%03d s after the first\n' $(( (last_start_ms - started_ms) / 1000 )) $(( (last_start_ms - started_ms) % 1000 ))
printf '  last one ended    %d.%03d s after the first start\n' $(( (ended_ms - started_ms) / 1000 )) $(( (ended_ms - started_ms) % 1000 ))
[ "$failed" -eq 0 ]
