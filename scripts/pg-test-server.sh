#!/usr/bin/env bash
# Starts or stops a throwaway PostgreSQL 15 cluster for the tests, listening on 127.0.0.1 only.
#   pg-test-server.sh start DIR [PORT]   creates DIR, starts the server, writes DIR/env
#   pg-test-server.sh stop DIR           stops the server and removes DIR
# DIR/env sets PLATTWART_TEST_PG, a superuser connection string with a password made at start.
set -euo pipefail
action=${1:?start or stop}
dir=$(realpath -m "${2:?cluster directory}")
port=${3:-55432}
bindir=$(ls -d /usr/lib/postgresql/15/bin 2>/dev/null || dirname "$(command -v pg_ctl)")

# From /, which postgres may enter, where the caller's folder may be closed to it.
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi
}

case "$action" in
start)
    mkdir -p "$dir"
    [ "$(id -u)" -ne 0 ] || chown postgres: "$dir"
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    pwfile=$(mktemp)
    printf '%s\n' "$password" > "$pwfile"
    [ "$(id -u)" -ne 0 ] || chown postgres: "$pwfile"
    as_owner "$bindir/initdb" -D "$dir/data" -U postgres --pwfile="$pwfile" \
        --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >/dev/null
    rm -f "$pwfile"
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c max_connections=200" start >/dev/null
    umask 077
    cat > "$dir/env" <<ENV
export PLATTWART_TEST_PG='Provider=PostgreSQL;Host=127.0.0.1;Port=$port;Database=postgres;User ID=postgres;Password=$password'
export PLATTWART_TEST_PG_PORT=$port
export PLATTWART_TEST_PG_SOCKET_DIR='$dir'
ENV
    chmod 644 "$dir/env"
    ;;
stop)
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
    fi
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start|stop DIR [PORT]" >&2
    exit 2
    ;;
esac
