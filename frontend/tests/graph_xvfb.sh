#!/bin/sh
# Runs the real Graph on a virtual X server of its own (tests/xvfb-exec),
# loads a curve with "&Desen Grafice" through the real open dialog, checks a
# screenshot, places the cross-hair with a click and steps it with X, checks
# again, and ends the program with "I&esire".
# Usage: graph_xvfb.sh GRAPH SHOT_CHECK WORK_FOLDER
set -eu
GRAPH=$1
CHECK=$2
WORK=$3
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK"
printf '0,0\r\n10,1\r\n20,0\r\n30,1\r\n40,0\r\n' > curve.dat

"$GRAPH" > graph.log 2>&1 &
PID=$!
# set -e ends the script at the first command that fails; say which step it was
STEP=start
trap 'status=$?; kill $PID 2>/dev/null || true
      if [ $status -ne 0 ]; then echo "failed at: $STEP"; cat graph.log; fi' EXIT

wait_for_window() {
    n=0
    until xdotool search --name "$1" > /dev/null 2>&1; do
        n=$((n + 1))
        if [ $n -gt 150 ]; then
            echo "no window named $1"
            exit 1
        fi
        sleep 0.1
    done
}

set -- $(xdotool getdisplaygeometry)
W=$1
H=$2
PANEL=$((W - 108)) # the button panel's left edge

STEP="main window"
wait_for_window '^Velmora$'
sleep 0.5
STEP="open dialog"
xdotool mousemove $((PANEL + 54)) 68 click 1 # "&Desen Grafice" at (4, 56), 100 x 25
wait_for_window '^Incarca Fisierul$'
sleep 0.3
xdotool type --delay 5 "$WORK/curve.dat"
xdotool key Return
sleep 1
STEP="loaded curve"
import -window root shot.png
"$CHECK" shot.png "$W" "$H"

STEP="cross-hair"
# A click near the second point (10, 1), a quarter across the top, then X.
xdotool mousemove $((24 + (PANEL - 46) / 4)) 40 click 1
sleep 0.3
xdotool key x
sleep 0.5
import -window root cursor.png
"$CHECK" cursor.png "$W" "$H" 2

STEP="I&esire"
xdotool mousemove $((PANEL + 54)) 119 click 1 # "I&esire" at (4, 107)
n=0
while kill -0 $PID 2> /dev/null; do
    n=$((n + 1))
    if [ $n -gt 100 ]; then
        echo "Graph did not end after I&esire"
        exit 1
    fi
    sleep 0.1
done
trap - EXIT
if ! wait $PID; then
    echo "Graph ended with a failure status"
    cat graph.log
    exit 1
fi
