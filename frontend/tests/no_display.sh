#!/bin/sh
# Graph with no display it can use ends with status 1 and one line that says
# why, never in Qt's abort: each case names the environment Graph gets (on top
# of DISPLAY, WAYLAND_DISPLAY, WAYLAND_SOCKET, QT_QPA_PLATFORM and
# XDG_SESSION_TYPE taken away) and the start of its line. The platforms are
# tried in Qt's order and the first one whose plugin is there is the one named.
# Without Qt's Wayland plugin a Wayland display is no platform Graph can
# try, so those cases end as if no display were named.
# Usage: no_display.sh GRAPH PLATFORM_PLUGINS_FOLDER
set -u
GRAPH=$1
PLATFORMS=$2
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
out=$dir/out
# a display number with no server socket
n=4000
while [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
failures=0
# run ENV... -- EXPECTED_PREFIX
run() {
    vars=
    while [ "$1" != -- ]; do
        vars="$vars $1"
        shift
    done
    expected=$2
    # shellcheck disable=SC2086 # the variables are words of their own
    env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
        XDG_RUNTIME_DIR="$dir" $vars "$GRAPH" > "$out" 2>&1 < /dev/null
    status=$?
    lines=$(wc -l < "$out")
    if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || [ "$(cut -c1-${#expected} "$out")" != "$expected" ]; then
        echo "with$vars: status $status, $lines lines, not 1 and one line starting \"$expected\":"
        cat "$out"
        failures=$((failures + 1))
    else
        echo "with$vars: $(cat "$out")"
    fi
}
unset_x='Graph: nu exista niciun ecran grafic (DISPLAY nu este setat)'
dead_x="Graph: ecranul \":$n\" nu poate fi deschis"
run -- "$unset_x"
run DISPLAY=:$n -- "$dead_x"
if [ -e "$PLATFORMS/libqwayland-generic.so" ]; then
    run WAYLAND_DISPLAY=nowhere -- 'Graph: ecranul Wayland "nowhere" nu poate fi deschis;'
    run XDG_SESSION_TYPE=wayland -- 'Graph: ecranul Wayland "wayland-0" nu poate fi deschis;'
    run WAYLAND_DISPLAY="$dir/nowhere" -- "Graph: ecranul Wayland \"$dir/nowhere\" nu poate fi deschis;"
    run XDG_RUNTIME_DIR= WAYLAND_DISPLAY=w-1 -- \
        'Graph: ecranul Wayland "w-1" nu poate fi deschis (XDG_RUNTIME_DIR nu este setat)'
else
    echo "no Wayland plugin in $PLATFORMS"
    run WAYLAND_DISPLAY=nowhere -- "$unset_x"
    run XDG_SESSION_TYPE=wayland -- "$unset_x"
fi
run QT_QPA_PLATFORM=nosuch DISPLAY=:$n -- 'Graph: platforma grafica "nosuch" nu este instalata;'
run "QT_QPA_PLATFORM=nosuch;xcb" DISPLAY=:$n -- "$dead_x"
run QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY=nowhere -- "$unset_x"
run "QT_QPA_PLATFORM=;" DISPLAY=:$n -- \
    'Graph: nu este numita nicio platforma grafica (QT_QPA_PLATFORM)'
[ $failures -eq 0 ]
