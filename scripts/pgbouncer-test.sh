#!/usr/bin/env bash
# Starts or stops a throwaway PgBouncer on 127.0.0.1 in front of a PostgreSQL server, for tests and benchmarks.
#   pgbouncer-test.sh start DIR PORT SERVER_PORT [transaction|session] [POOL_SIZE]
#   pgbouncer-test.sh stop DIR
# Every database of the server on 127.0.0.1:SERVER_PORT is reachable through PORT. The user that PGUSER names
# logs in with the password in PGPASSWORD (kept in DIR, readable by the pooler only); the pooler logs in to
# the server with the same. POOL_SIZE (default 10) server connections serve each database and user.
set -euo pipefail
action=${1:?start or stop}
dir=${2:?pooler directory}

owner=postgres

# setpriv rather than runuser: PAM's session would lower the descriptor limit raised below.
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then setpriv --reuid="$owner" --regid="$owner" --init-groups -- "$@"; else "$@"; fi
}

case "$action" in
start)
    port=${3:?listen port}
    server_port=${4:?server port}
    mode=${5:-transaction}
    pool_size=${6:-10}
    : "${PGUSER:?PGUSER names the user}" "${PGPASSWORD:?PGPASSWORD holds the password}"
    (umask 077 && mkdir -p "$dir")
    umask 077
    # Quotes in a name or password are doubled in PgBouncer's auth file.
    printf '"%s" "%s"\n' "${PGUSER//\"/\"\"}" "${PGPASSWORD//\"/\"\"}" > "$dir/userlist.txt"
    cat > "$dir/pgbouncer.ini" <<INI
[databases]
* = host=127.0.0.1 port=$server_port

[pgbouncer]
listen_addr = 127.0.0.1
listen_port = $port
unix_socket_dir =
auth_type = scram-sha-256
auth_file = $dir/userlist.txt
pool_mode = $mode
default_pool_size = $pool_size
max_client_conn = 2000
logfile = $dir/pgbouncer.log
pidfile = $dir/pgbouncer.pid
INI
    [ "$(id -u)" -ne 0 ] || chown -R "$owner": "$dir"
    # One descriptor per client and server connection.
    ulimit -n 8192 2>/dev/null || true
    if ! as_owner pgbouncer -d "$dir/pgbouncer.ini" > "$dir/start.log" 2>&1; then
        echo "$0: PgBouncer did not start (it runs as $owner where started by root, so DIR and its parents must let $owner in):" >&2
        cat "$dir/start.log" >&2
        exit 1
    fi
    for _ in $(seq 100); do
        # 0 accepting, 1 rejecting: either way the pooler answers.
        status=0
        pg_isready -q -h 127.0.0.1 -p "$port" -t 1 || status=$?
        [ "$status" -ge 2 ] || exit 0
        sleep 0.1
    done
    echo "$0: PgBouncer did not start on port $port:" >&2
    cat "$dir/pgbouncer.log" >&2 || true
    exit 1
    ;;
stop)
    if [ -f "$dir/pgbouncer.pid" ]; then
        pid=$(cat "$dir/pgbouncer.pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
    fi
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start DIR PORT SERVER_PORT [transaction|session] [POOL_SIZE] | stop DIR" >&2
    exit 2
    ;;
esac
