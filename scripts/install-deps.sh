#!/usr/bin/env bash
# Installs the Debian packages of the named lists that are not installed yet, and says which:
#   install-deps.sh [run] [build] [test] [windows]    (no name: run, build and test)
# run: what the programs need at run time, build: what building needs, test: what the tests, the
# benchmarks and the package test need (a PostgreSQL server among them), windows: what cross-building the
# Windows programs and testing them under Wine need. Lists: scripts/packages-NAME.txt.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -gt 0 ] || set -- run build test
wanted=()
for list in "$@"; do
    file="$here/packages-$list.txt"
    [ -f "$file" ] || { echo "install-deps.sh: no list '$list' (run, build, test or windows)" >&2; exit 2; }
    mapfile -t -O "${#wanted[@]}" wanted < <(grep -v '^#' "$file" | sed '/^$/d')
done
missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "Packages for $*: all installed."
    exit 0
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing for $* (with their dependencies): ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
