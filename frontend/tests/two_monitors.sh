#!/bin/sh
# Runs the real Graph on a virtual X server (tests/xvfb-exec, a screen two
# monitors wide) split into two monitors with xrandr, the primary one on the
# right, and checks with xdotool that
# - the main window fills the primary monitor and has the keyboard;
# - the viewer opens on the primary monitor too (at its place there, without
#   a window manager), and leaves the keyboard with the main window;
# - Alt+E ends the program with status 0.
# Usage: two_monitors.sh GRAPH WM_PROBE WORK_FOLDER
set -eu
. "$(dirname "$0")/x_windows.sh"
if ! command -v xrandr > /dev/null; then
    echo "xrandr is not installed: skipped"
    exit 77
fi
GRAPH=$1
PROBE=$2
WORK=$3
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK"
printf 'durata=1\r\n' > input.dat

set -- $(xdotool getdisplaygeometry)
HALF=$(($1 / 2))
H=$2
xrandr --setmonitor left "$HALF/300x$H/240+0+0" none
xrandr --setmonitor '*right' "$HALF/300x$H/240+$HALF+0" none
# the primary monitor as xrandr reads it back: x y width height
set -- $(xrandr --listmonitors | sed -n 's|^ *[0-9]*: *[*+]*\*[a-z]* \([0-9]*\)/[0-9]*x\([0-9]*\)/[0-9]*+\([0-9]*\)+\([0-9]*\).*|\3 \4 \1 \2|p')
[ $# = 4 ] || { xrandr --listmonitors; exit 1; }
PX=$1 PY=$2 PW=$3 PH=$4

mkdir home
HOME="$WORK/home" "$GRAPH" > graph.log 2>&1 &
PID=$!
STEP=start
trap 'status=$?; kill $PID 2>/dev/null || true
      if [ $status -ne 0 ]; then echo "failed at: $STEP"; cat graph.log; fi' EXIT

# The place of window $1 with the frame a window manager put around it.
frame() {
    eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { print "X=" $NF }
        /Absolute upper-left Y/ { print "Y=" $NF } /Width:/ { print "FW=" $NF }
        /Height:/ { print "FH=" $NF }')"
    set -- $(xprop -id "$1" _NET_FRAME_EXTENTS | tr -dc '0-9 ') 0 0 0 0
    echo "$((X - $1)) $((Y - $3)) $((FW + $1 + $2)) $((FH + $3 + $4))"
}

STEP="the main window on the primary monitor"
MAIN=$(wait_for_window '^Velmora$')
n=0
until [ "$(frame "$MAIN")" = "$PX $PY $PW $PH" ]; do
    n=$((n + 1))
    [ $n -le 50 ] || fail "main window at $(frame "$MAIN"), not over the primary monitor $PX $PY $PW $PH"
    sleep 0.1
done
expect_focus "$MAIN" "the main window"

STEP="the viewer on the primary monitor"
xdotool key alt+i
DIALOG=$(wait_for_window '^Incarca Fisierul$')
expect_focus "$DIALOG" "the open dialog"
xdotool type --delay 5 "$WORK/input.dat"
xdotool key Return
VIEWER=$(wait_for_window '^input.dat$')
expect_focus "$MAIN" "the main window after the viewer came"
# (a window manager may show it a moment at another place first)
n=0
until set -- $(frame "$VIEWER") && [ "$1" -ge "$PX" ] && [ "$2" -ge "$PY" ] &&
    [ $(($1 + $3)) -le $((PX + PW)) ] && [ $(($2 + $4)) -le $((PY + PH)) ]; do
    n=$((n + 1))
    [ $n -le 50 ] || fail "viewer's frame at $1,$2, $3x$4, not on the primary monitor"
    sleep 0.1
done
echo "viewer's frame at $1,$2, $3x$4"
if [ -z "$(xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep 'window id')" ]; then
    [ "$1,$2" = "$((PX + 569)),$((PY + 502))" ] ||
        fail "viewer at $1,$2, not at its place 569,502 of the primary monitor"
fi

STEP="Alt+E"
xdotool key alt+e
n=0
while kill -0 $PID 2> /dev/null; do
    n=$((n + 1))
    [ $n -le 100 ] || fail "Graph did not end after Alt+E"
    sleep 0.1
done
trap - EXIT
wait $PID || fail "Graph ended with a failure status: $(cat graph.log)"
