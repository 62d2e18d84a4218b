#!/usr/bin/env bash
# Starts or stops a throwaway PostgreSQL 15 cluster for the tests, listening on 127.0.0.1 only.
#   pg-test-server.sh start DIR [PORT]               creates DIR, starts the server, writes DIR/env; without
#                                                    PORT on a free port of the dynamic range
#   pg-test-server.sh standby DIR PORT PRIMARY_DIR   makes DIR a hot standby of the server in PRIMARY_DIR
#                                                    (pg_basebackup -R), starts it, writes DIR/env
#   pg-test-server.sh promote DIR                    makes the standby in DIR a primary
#   pg-test-server.sh stop DIR                       stops the server and removes DIR
#   pg-test-server.sh halt DIR                       stops the server and keeps DIR (a restart's first half)
#   pg-test-server.sh resume DIR                     starts the halted server in DIR again, on its port
# DIR/env sets PLATTWART_TEST_PG, a superuser connection string with a password made at start (a standby
# has its primary's). Once its standby runs, the primary answers a commit only when the standby has
# applied it (synchronous_commit=remote_apply), so what a test writes can be read there at once.
set -euo pipefail
action=${1:?start or stop}
dir=$(realpath -m "${2:?cluster directory}")
port=${3:-}
bindir=$(ls -d /usr/lib/postgresql/15/bin 2>/dev/null || dirname "$(command -v pg_ctl)")

# From /, which postgres may enter, where the caller's folder may be closed to it.
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi
}

# Stops unless the server's user may enter DIR: a folder below one closed to it (the clone under /root, a
# folder of mktemp -d) would only fail in initdb's "Permission denied".
require_reachable() {
    as_owner test -w "$dir" -a -x "$dir" && return 0
    echo "$0: postgres cannot enter $dir (a folder below /root or made by mktemp -d is closed to it); give a folder in /tmp" >&2
    exit 1
}

# Starts the cluster DIR/data on port $1.
# A server that does not come up leaves its log on standard error: the caller may remove the folder.
start_server() {
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
        -o "-c listen_addresses=127.0.0.1 -p $1 -k $dir -c fsync=off -c max_connections=200" start >/dev/null \
        || { tail -n 20 "$dir/server.log" >&2 || true; return 1; }
}

# Starts the cluster on a free port and sets port to it: the server's own bind decides, so a port that another
# process takes first (a server, a client's ephemeral port) only makes it try the next.
start_on_free_port() {
    for _ in $(seq 20); do
        port=$((49152 + RANDOM % 16384))
        rm -f "$dir/server.log"
        if start_server "$port" 2>/dev/null; then
            return 0
        fi
        grep -q 'Address already in use' "$dir/server.log" || { tail -n 20 "$dir/server.log" >&2; return 1; }
    done
    echo "$0: no free port for the server" >&2
    return 1
}

# Writes DIR/env for the server on port $1 whose superuser has the password $2.
write_env() {
    (
        umask 077
        cat > "$dir/env" <<ENV
export PLATTWART_TEST_PG='Provider=PostgreSQL;Host=127.0.0.1;Port=$1;Database=postgres;User ID=postgres;Password=$2'
export PLATTWART_TEST_PG_PORT=$1
export PLATTWART_TEST_PG_SOCKET_DIR='$dir'
ENV
    )
    chmod 644 "$dir/env"
}

case "$action" in
start)
    mkdir -p "$dir"
    [ "$(id -u)" -ne 0 ] || chown postgres: "$dir"
    require_reachable
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    pwfile=$(mktemp)
    printf '%s\n' "$password" > "$pwfile"
    [ "$(id -u)" -ne 0 ] || chown postgres: "$pwfile"
    as_owner "$bindir/initdb" -D "$dir/data" -U postgres --pwfile="$pwfile" \
        --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >/dev/null
    rm -f "$pwfile"
    if [ -n "$port" ]; then start_server "$port"; else start_on_free_port; fi
    write_env "$port" "$password"
    ;;
standby)
    port=${3:?standby port}
    primary=$(realpath -m "${4:?primary cluster directory}")
    # shellcheck disable=SC1091
    . "$primary/env"
    password=${PLATTWART_TEST_PG##*;Password=}
    mkdir -p "$dir"
    [ "$(id -u)" -ne 0 ] || chown postgres: "$dir"
    require_reachable
    # Through the primary's socket, where its superuser needs no password: none is written into the standby.
    as_owner "$bindir/pg_basebackup" -h "$primary" -p "$PLATTWART_TEST_PG_PORT" -U postgres -D "$dir/data" \
        -R -X stream -c fast
    start_server "$port"
    write_env "$port" "$password"
    primary_sql() {
        as_owner "$bindir/psql" -X -q -A -t -v ON_ERROR_STOP=1 -h "$primary" -p "$PLATTWART_TEST_PG_PORT" \
            -U postgres -d postgres "$@"
    }
    primary_sql -c "ALTER SYSTEM SET synchronous_standby_names = '*'" \
        -c "ALTER SYSTEM SET synchronous_commit = 'remote_apply'" -c "SELECT pg_reload_conf()" >/dev/null
    for _ in $(seq 200); do
        [ "$(primary_sql -c "SELECT count(*) FROM pg_stat_replication WHERE sync_state = 'sync'")" = 1 ] && exit 0
        sleep 0.1
    done
    echo "$0: the standby on port $port does not follow its primary:" >&2
    cat "$dir/server.log" >&2 || true
    exit 1
    ;;
promote)
    as_owner "$bindir/pg_ctl" -D "$dir/data" -w promote >/dev/null
    ;;
halt)
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    ;;
resume)
    # shellcheck disable=SC1091
    . "$dir/env"
    start_server "$PLATTWART_TEST_PG_PORT"
    ;;
stop)
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
    fi
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start DIR [PORT] | standby DIR PORT PRIMARY_DIR | promote DIR | halt DIR | resume DIR | stop DIR" >&2
    exit 2
    ;;
esac
