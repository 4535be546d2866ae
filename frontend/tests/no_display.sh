#!/bin/sh
# Graph without a display ends with status 1 and one line that says why:
# with DISPLAY unset, and with DISPLAY naming a server that does not exist.
# Usage: no_display.sh GRAPH
set -u
GRAPH=$1
out=$(mktemp) || exit 1
trap 'rm -f "$out"' EXIT
# a display number with no server socket
n=4000
while [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
failures=0
check() { # check WHAT EXPECTED_PREFIX, after Graph ran into $out with status $status
    lines=$(wc -l < "$out")
    if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -q "^$2" "$out"; then
        echo "$1: status $status, $lines lines:"
        cat "$out"
        failures=$((failures + 1))
    else
        echo "$1: $(cat "$out")"
    fi
}
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$GRAPH" > "$out" 2>&1 < /dev/null
status=$?
check "DISPLAY unset" 'Graph: nu exista niciun ecran grafic (DISPLAY nu este setat)'
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:$n "$GRAPH" > "$out" 2>&1 < /dev/null
status=$?
check "DISPLAY=:$n" "Graph: ecranul \":$n\" nu poate fi deschis"
[ $failures -eq 0 ]
