#!/usr/bin/env bash
# Runs every benchmark and prints its figures, each against its raw counterpart:
#   bench/run.sh [ci|small|full|huge]
#     ci     10 thousand rows, few runs: that the benchmarks still work (a minute or two)
#     small  10 thousand and 1 million rows (a few minutes, the default)
#     full   10 thousand, 1 million and 10 million rows (about 2 GB of data, generated once in about 2 minutes)
#     huge   10 000 machines: 100 thousand, 1 million, 10 million and (PostgreSQL only) 100 million rows, 50 000
#            a day, and (PostgreSQL only) 100 000 machines × 5 drives × 50 days for the overview (about 25 GB,
#            generated once in an hour or more), and 1 000 recorders started within a minute through
#            PgBouncer into the 100 million rows; never in CI
# Builds into BENCH_BUILD_DIR (default build-bench/, RelWithDebInfo); the generated databases stay in
# PLATTWART_BENCH_DATA (default BENCH_BUILD_DIR/bench-data) and on the PostgreSQL server of PLATTWART_TEST_PG,
# or of a throwaway server started here when that is not set. Missed targets are reported, never fatal.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
size=${1:-small}
case "$size" in
ci)    fleets=(1000x5x2);                      runs=5;  pairs=5;  rss_fleet=1000x5x2;   corpus=20;  drives=5000;  mail_fleet=1000x5x2;   mounts=2000 ;;
small) fleets=(1000x5x2 1000x5x200);           runs=15; pairs=20; rss_fleet=1000x5x200; corpus=100; drives=50000; mail_fleet=1000x5x200 ;;
full)  fleets=(1000x5x2 1000x5x200 1000x5x2000); runs=31; pairs=30; rss_fleet=1000x5x2000; corpus=300; drives=50000; mail_fleet=1000x5x200 ;;
huge)  fleets=(10000x5x2 10000x5x20 10000x5x200 10000x5x2000); runs=15; pairs=5; rss_fleet=10000x5x2000; corpus=300; drives=50000; mail_fleet=10000x5x200 ;;
*)     echo "usage: $0 [ci|small|full|huge]" >&2; exit 2 ;;
esac
# SQLite stops at 10 million rows: 100 million would take a further hour and 5 GB for no new question.
sqlite_fleets=("${fleets[@]}")
sqlite_rss_fleet=$rss_fleet
if [ "$size" = huge ]; then
    sqlite_fleets=(1000x5x200 10000x5x2 10000x5x20 10000x5x200)
    sqlite_rss_fleet=10000x5x200
fi
# The overview of 500 000 drives, PostgreSQL only; 5000 drives beside the 10 000 machines.
overview_fleets=("${fleets[@]}")
[ "$size" != huge ] || overview_fleets=(1000x5x200 "${fleets[@]}" 100000x5x50)

"$top/scripts/install-deps.sh" run build test
build=${BENCH_BUILD_DIR:-$top/build-bench}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLATTWART_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target generate dayquery_bench overview_bench mail_bench record_bench mounts_bench viewer_rss \
    inifile_bench filter_bench forecast_accuracy forecast_bench chart_bench plattwart >/dev/null
data=${PLATTWART_BENCH_DATA:-$build/bench-data}
mkdir -p "$data"

postgres=(--postgresql)
if [ -z "${PLATTWART_TEST_PG:-}" ]; then
    cluster=$(mktemp -d /tmp/plattwart-bench-pg.XXXXXX)
    trap '"$top/scripts/pg-test-server.sh" stop "$cluster"' EXIT
    if "$top/scripts/pg-test-server.sh" start "$cluster" ${PLATTWART_BENCH_PG_PORT:+"$PLATTWART_BENCH_PG_PORT"}; then
        # shellcheck disable=SC1091
        . "$cluster/env"
    else
        echo "No PostgreSQL server: the PostgreSQL figures are left out."
        postgres=()
    fi
fi

echo "Targets: day query with formatting <= 1.5x raw engine; 10 million rows <= 2x 10 thousand (same rows a day);"
echo "         overview of 5000 drives <= 100 ms, of 50 000 drives <= 500 ms and <= 5x their day query,"
echo "         on 10 million rows <= 1.2x on 1 million (same drives);"
echo "         recording run <= 1.0x record.sh, with 20 000 mounts <= 2x the machine's mounts;"
echo "         viewer with a 5000-row day <= 100 MB resident;"
echo "         an INI file of 32 000 keys read in < 1 s; the filter line on 50 000 rows <= 50 ms a keystroke;"
echo "         forecasts of 50 000 drives <= 150 ms; forecast accuracy as bench/README.md states;"
echo "         the morning mail of 1000 machines with 50 problem drives <= 1 s and <= 300 KB."
if [ "$size" = huge ]; then
    echo "         100 million rows <= 1.3x 10 million (same rows a day); viewer with a 50 000-row day <= 60 MB;"
    echo "         overview of 500 000 drives (PostgreSQL) <= 5 s;"
    echo "         1 000 recorders through PgBouncer all succeed."
fi
echo
"$build/bench/generate" --reuse --sqlite "$data" "${sqlite_fleets[@]}"
[ ${#postgres[@]} -eq 0 ] || "$build/bench/generate" --reuse "${postgres[@]}" "${overview_fleets[@]}"
"$build/bench/dayquery_bench" --runs "$runs" --sqlite "$data" "${sqlite_fleets[@]}"
[ ${#postgres[@]} -eq 0 ] || "$build/bench/dayquery_bench" --runs "$runs" "${postgres[@]}" "${fleets[@]}"
"$build/bench/overview_bench" --runs "$runs" --sqlite "$data" "${sqlite_fleets[@]}"
[ ${#postgres[@]} -eq 0 ] || "$build/bench/overview_bench" --runs "$runs" "${postgres[@]}" "${overview_fleets[@]}"
"$build/bench/mail_bench" --runs "$runs" --sqlite "$data" "$mail_fleet"
[ ${#postgres[@]} -eq 0 ] || "$build/bench/mail_bench" --runs "$runs" "${postgres[@]}" "$mail_fleet"
"$build/bench/record_bench" "$build/recorder/plattwart" "$top/bench/record.sh" "$pairs"
"$build/bench/mounts_bench" "$build/recorder/plattwart" "${mounts:-20000}" "$runs"
"$build/bench/viewer_rss" --sqlite "$data" "$sqlite_rss_fleet"
[ ${#postgres[@]} -eq 0 ] || "$build/bench/viewer_rss" "${postgres[@]}" "$rss_fleet"
"$build/bench/inifile_bench" 32000 "$runs"
"$build/bench/filter_bench" --rows 50000 --runs "$runs"
"$build/bench/forecast_accuracy" --per-family "$corpus"
"$build/bench/forecast_bench" --drives "$drives" --runs "$runs"
QT_QPA_PLATFORM=offscreen "$build/bench/chart_bench" --runs "$runs"
if [ "$size" = huge ] && [ ${#postgres[@]} -ne 0 ]; then
    "$top/bench/load.sh" "$build/recorder/plattwart" "$rss_fleet" 1000 60 10 || echo "The load run had failures."
fi
