#!/usr/bin/env bash
# Installs what running, building and testing need, builds, starts a PostgreSQL server of its own and runs the whole test suite.
# Extra arguments go to cmake's configure step (for example -DPLATTWART_SANITIZE=ON).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" run build test
export BUILD_DIR=${BUILD_DIR:-$top/build}
"$top/scripts/build.sh" -DBUILD_TESTING=ON "$@"

if [ -z "${PLATTWART_TEST_PG:-}" ]; then
    cluster=$(mktemp -d /tmp/plattwart-pg.XXXXXX)
    trap '"$top/scripts/pg-test-server.sh" stop "$cluster"' EXIT
    "$top/scripts/pg-test-server.sh" start "$cluster" ${PLATTWART_PG_PORT:+"$PLATTWART_PG_PORT"}
    # shellcheck disable=SC1091
    . "$cluster/env"
fi
# Tests that need PostgreSQL fail, rather than skip, when they cannot reach it.
export PLATTWART_REQUIRE_PG=1
cd "$BUILD_DIR"
ctest --output-on-failure -j"$(nproc)"
