#!/bin/sh
# The recorder's unattended job done with df and the sqlite3 command, as the yardstick of the recording
# benchmark: looks up or adds this machine in Server, then inserts one Laufwerke row per fixed disk
# (capacity and free space in whole MB, today's date and the time of day), each row on its own.
# Fixed disks: the local file systems on block devices, / first as C, the others in the order of their
# mount points.
#   record.sh DATABASE
set -eu
database=${1:?usage: record.sh DATABASE}

# Quotes doubled, so the name is one SQL string whatever it holds.
machine=$(uname -n | cut -c1-50 | sed "s/'/''/g")
set -- $(date '+%Y-%m-%d %H:%M:%S')
datum=$1
zeit=$2

rows=$(df -P -k -l -x tmpfs -x devtmpfs -x squashfs -x overlay 2>/dev/null | awk '
    NR > 1 && ($6 == "/" || $1 ~ /^\/dev\//) { print ($6 == "/" ? 0 : 1), $6, int($2 / 1024), int($4 / 1024) }' |
    sort -k1,1n -k2,2 | awk -v machine="$machine" -v datum="$datum" -v zeit="$zeit" '
    NR <= 24 {
        printf "INSERT INTO Laufwerke (ServerID, Datum, Zeit, Laufwerk, Kapazitaet, Frei)"
        printf " SELECT ID, '\''%s'\'', '\''%s'\'', '\''%c'\'', %d, %d FROM Server WHERE Server = '\''%s'\'';\n",
            datum, zeit, 66 + NR, $3, $4, machine
    }')

sqlite3 -bail "$database" <<SQL
.timeout 30000
INSERT INTO Server (Server) SELECT '$machine' WHERE NOT EXISTS (SELECT 1 FROM Server WHERE Server = '$machine');
$rows
SQL
