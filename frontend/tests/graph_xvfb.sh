#!/bin/sh
# Runs the real Graph on a virtual X server of its own (tests/xvfb-exec), bare
# or under a window manager, and drives it with xdotool as a user would:
# - the main window fills the screen without a frame and has the keyboard,
#   its window class the one its desktop entry ($DESKTOP_ENTRY) names;
# - after a message box and after the open dialog the keyboard is back in the
#   main window, and an Alt shortcut works at once;
# - the viewer comes without taking the keyboard, at its place where it fits
#   and else moved wholly onto the screen; it stays above the main window,
#   and every dialog and box opens above the viewer and takes the keyboard
#   (the window manager's stacking list, or the X server's without one);
# - a curve loaded through the real open dialog, the cross-hair placed with a
#   click and stepped with X, checked on screenshots, and a readout of a
#   three-digit exponent that fits its label;
# - while a slow simulator runs, the plot repaints where a window uncovered
#   it, and a click and a shortcut made meanwhile start nothing afterwards;
# - the result on the plot followed: rewritten elsewhere so that it no
#   longer reads, a line on stderr and the curve kept, and read again once
#   whole; spoilt by the run, the box of a load;
# - a second input chosen while the viewer is open replaces its text, and
#   the keyboard is back in the main window;
# - closing the viewer through the window manager forgets the input;
# - "I&esire" ends the program with status 0, and leaves no settings behind.
# Usage: graph_xvfb.sh GRAPH SHOT_CHECK WM_PROBE STUB_SIMULATOR WORK_FOLDER
set -eu
GRAPH=$1
CHECK=$2
PROBE=$3
STUB=$4
WORK=$5
. "$(dirname "$0")/open_dialog.sh"
. "$(dirname "$0")/x_windows.sh"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK"
printf '0,0\r\n10,1\r\n20,0\r\n30,1\r\n40,0\r\n' > curve.dat
printf '1,-2.5e-300\r\n2,-1.5e-300\r\n' > tiny.dat
printf '1,2\r\nx,y\r\n' > bad.dat
printf 'durata=1\r\n' > input.dat
printf 'durata=2\r\n' > second.dat
cp "$STUB" Ruvo.exe

mkdir home # Graph keeps no settings: none may come here (a cache may)
STUB_SLEEP_MS=5000 STUB_RESULT=tiny.dat STUB_RESULT_TEXT="$(printf '1,2\r\nrau\r\n')" HOME="$WORK/home" XDG_CONFIG_HOME= "$GRAPH" > graph.log 2>&1 &
PID=$!
# set -e ends the script at the first command that fails; say which step it was
STEP=start
trap 'status=$?; kill $PID 2>/dev/null || true
      if [ $status -ne 0 ]; then echo "failed at: $STEP"; cat graph.log; fi' EXIT

wait_until_gone() {
    n=0
    while xdotool search --onlyvisible --name "$1" > /dev/null 2>&1; do
        n=$((n + 1))
        [ $n -le 100 ] || fail "window $1 still shown"
        sleep 0.1
    done
}

# Waits up to $2 tenths of a second for the file $1; fails with $3.
wait_for_file() {
    n=0
    until [ -f "$1" ]; do
        n=$((n + 1))
        [ $n -le "$2" ] || fail "$3"
        sleep 0.1
    done
}

# Window $1's place on the screen and size, in ${2}X, ${2}Y, ${2}W, ${2}H.
place() {
    eval "$(xwininfo -id "$1" | awk -v p="$2" '/Absolute upper-left X/ { print p "X=" $NF }
        /Absolute upper-left Y/ { print p "Y=" $NF } /Width:/ { print p "W=" $NF }
        /Height:/ { print p "H=" $NF }')"
}

# Takes screenshots into $1 until the command after $2 passes on it, for up
# to 10 s; else fails with $2 and what the last try said. Graph paints a
# change whole into its window, so what a screenshot catches is the picture
# before or the one after.
until_shot() {
    shot=$1 what=$2
    shift 2
    end=$(($(date +%s) + 10))
    echo "no screenshot taken" > shot_check.txt
    until import -window root "$shot" && "$@" > shot_check.txt; do
        if [ "$(date +%s)" -ge "$end" ]; then
            cat shot_check.txt >&2
            fail "no $what within 10 s"
        fi
        sleep 0.1
    done
    cat shot_check.txt
}

# The plot left of the button panel differs between screenshots $1 and $2.
plot_changed() {
    if "$CHECK" --repainted "$1" "$2" 0 0 "$PANEL" "$H" > /dev/null; then
        echo "the plot in $2 is the plot in $1"
        return 1
    fi
    echo "the plot in $2 differs from the plot in $1"
}

# Moves the viewer towards $1, $2 and waits up to 10 s for it to leave its
# place (a window manager may keep it partly on the screen, so not where
# asked); its new place then in VX, VY, VW, VH.
move_viewer() {
    place "$VIEWER" V
    from="$VX,$VY"
    xdotool windowmove "$VIEWER" "$1" "$2"
    n=0
    until place "$VIEWER" V && [ "$VX,$VY" != "$from" ]; do
        n=$((n + 1))
        [ $n -le 100 ] || fail "viewer still at $from after a move to $1,$2"
        sleep 0.1
    done
}

# Window $1 lies above window $2 in the stacking order. A window manager
# may list a window it has just shown a moment later: the order is read
# once both are in the list, waited for up to 10 s.
expect_above() {
    n=0
    until "$PROBE" stack > stack.txt && grep -qx "$1" stack.txt && grep -qx "$2" stack.txt; do
        n=$((n + 1))
        [ $n -le 100 ] || break
        sleep 0.1
    done
    if ! awk -v a="$1" -v b="$2" '$1 == a { pa = NR } $1 == b { pb = NR }
            END { exit !(pa > 0 && pb > 0 && pa > pb) }' stack.txt; then
        echo "stacking, bottom to top:"
        cat stack.txt
        fail "$3 is not above $4"
    fi
}

set -- $(xdotool getdisplaygeometry)
W=$1
H=$2
PANEL=$((W - 108)) # the button panel's left edge

STEP="main window"
MAIN=$(wait_for_window '^Velmora$')
# Waits up to 10 s for the main window to take the whole screen.
n=0
until place "$MAIN" M && [ "$MX,$MY,${MW}x$MH" = "0,0,${W}x$H" ]; do
    n=$((n + 1))
    [ $n -le 100 ] || fail "main window at $MX,$MY, ${MW}x$MH, not over the whole ${W}x$H screen"
    sleep 0.1
done
expect_focus "$MAIN" "the main window"

STEP="the window class that the desktop entry names"
class=$(sed -n 's/^StartupWMClass=//p' "$DESKTOP_ENTRY")
xprop -id "$MAIN" WM_CLASS | grep -q "= \"Graph\", \"$class\"\$" ||
    fail "$(xprop -id "$MAIN" WM_CLASS), not the class \"$class\" of $DESKTOP_ENTRY"

STEP="Alt+S with no input: the box takes the keyboard and gives it back"
xdotool key alt+s
BOX=$(wait_for_window '^Eroare$')
expect_focus "$BOX" "the box"
xdotool key Return
wait_until_gone '^Eroare$'
expect_focus "$MAIN" "the main window after the box"

STEP="Alt+I at once after the box, the viewer"
xdotool key alt+i
DIALOG=$(wait_for_window '^Incarca Fisierul$')
expect_focus "$DIALOG" "the open dialog"
type_file_name "$WORK/input.dat" 100 || fail "the open dialog still shown 10 s after each of 3 Returns"
VIEWER=$(wait_for_window '^input.dat$')
expect_above "$VIEWER" "$MAIN" viewer "main window"
expect_focus "$MAIN" "the main window after the viewer came"

STEP="the viewer at its place where it fits, else wholly on the screen"
MANAGER=$(xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep 'window id' || true)
# The viewer's frame in FX, FY, FW, FH: the window with the frame a window
# manager puts around it (its extents: left, right, top, bottom); false
# while a manager has not yet written them.
viewer_frame() {
    place "$VIEWER" F
    extents=$(xprop -id "$VIEWER" _NET_FRAME_EXTENTS)
    set -- $(echo "$extents" | tr -dc '0-9 ') 0 0 0 0
    FX=$((FX - $1)) FY=$((FY - $3)) FW=$((FW + $1 + $2)) FH=$((FH + $3 + $4))
    [ -z "$MANAGER" ] || [ -z "${extents##*=*}" ]
}
# Waits up to 10 s for the frame to be made and to lie wholly on the screen.
n=0
until viewer_frame && [ "$FX" -ge 0 ] && [ "$FY" -ge 0 ] && [ $((FX + FW)) -le "$W" ] &&
    [ $((FY + FH)) -le "$H" ]; do
    n=$((n + 1))
    [ $n -le 100 ] || fail "viewer's frame at $FX,$FY, ${FW}x$FH, not wholly on the ${W}x$H screen"
    sleep 0.1
done
echo "viewer's frame at $FX,$FY, ${FW}x$FH"
if [ "$W" -ge 1000 ] && [ -z "$MANAGER" ]; then
    [ "$FX,$FY" = "569,502" ] || fail "viewer at $FX,$FY, not at its place 569,502"
fi

STEP="the viewer stays on top of the clicked main window"
xdotool mousemove 300 300 click 1 # into the plot: no curve yet, so nothing happens
expect_focus "$MAIN" "the main window after a click"
# A fixed wait, for a window manager raises a clicked window in its own time
# and nothing tells when it has: the viewer must still be above after it.
sleep 0.3
expect_above "$VIEWER" "$MAIN" viewer "main window"

STEP="a second input while the viewer is open, the keys on the main window"
xdotool key alt+i
DIALOG=$(wait_for_window '^Incarca Fisierul$')
expect_focus "$DIALOG" "the open dialog"
type_file_name "$WORK/second.dat" 100 || fail "the open dialog still shown 10 s after each of 3 Returns"
[ "$(wait_for_window '^second.dat$')" = "$VIEWER" ] || fail "the second input in another window"
# A window manager may hand the viewer the keyboard when the dialog above it
# closes; the viewer gives it back.
expect_focus "$MAIN" "the main window after the second input"
expect_above "$VIEWER" "$MAIN" viewer "main window"

STEP="the open dialog and an error box above the viewer"
xdotool key alt+d
DIALOG=$(wait_for_window '^Incarca Fisierul$')
expect_focus "$DIALOG" "the open dialog"
expect_above "$DIALOG" "$VIEWER" "open dialog" viewer
type_file_name "$WORK/bad.dat" 100 || fail "the open dialog still shown 10 s after each of 3 Returns"
BOX=$(wait_for_window '^Eroare$')
expect_focus "$BOX" "the box"
expect_above "$BOX" "$VIEWER" "error box" viewer
xdotool key Return
wait_until_gone '^Eroare$'
expect_focus "$MAIN" "the main window after the box"
# out of the way of the points and the readout that the screenshots check
move_viewer $((W - 50)) $((H - 50))
# what a window manager keeps of it on the screen, its red icon there too
set -- $(xprop -id "$VIEWER" _NET_FRAME_EXTENTS | tr -dc '0-9 ') 0 0 0 0
EXCEPT="--except $((VX - $1)) $((VY - $3)) $FW $FH"

STEP="loaded curve"
# Clicked, the button keeps the focus, and X and Z work after the dialog.
xdotool mousemove $((PANEL + 54)) 68 click 1 # "&Desen Grafice" at (4, 56), 100 x 25
DIALOG=$(wait_for_window '^Incarca Fisierul$')
expect_focus "$DIALOG" "the open dialog"
type_file_name "$WORK/curve.dat" 100 || fail "the open dialog still shown 10 s after each of 3 Returns"
expect_focus "$MAIN" "the main window after the dialog"
until_shot shot.png "loaded curve" "$CHECK" $EXCEPT shot.png "$W" "$H"

STEP="cross-hair"
# A click near the second point (10, 1), a quarter across the top, then X.
xdotool mousemove $((24 + (PANEL - 46) / 4)) 40 click 1
# A window manager may hold the click while it raises the window, and let
# the key pass it: X goes once the click has drawn the cross-hair.
until_shot clicked.png "cross-hair after the click" plot_changed shot.png clicked.png
xdotool key x
# (the cross-hair on the second point fails the check for the third)
until_shot cursor.png "cross-hair stepped by X" "$CHECK" $EXCEPT cursor.png "$W" "$H" 2

STEP="the result rewritten elsewhere"
# One that no longer reads keeps the curve and the cross-hair, with a line
# on stderr and no box; written again, it is read again.
printf '0,0\r\nrau\r\n' > curve.dat
n=0
until grep -q "^Graph: $WORK/curve.dat: Fisierul contine erori.\$" graph.log; do
    n=$((n + 1))
    [ $n -le 50 ] || fail "no line on stderr for the spoilt result"
    sleep 0.1
done
! xdotool search --onlyvisible --name '^Eroare$' > /dev/null 2>&1 || fail "a box came uninvited"
printf '0,0\r\n10,1\r\n20,0\r\n30,1\r\n40,0\r\n' > curve.dat
# A fixed wait: the curve read again is the curve kept, so no screenshot
# tells when Graph has read it. It covers the watch's quiet moment after the
# last write, and the longer one of a file caught cut to nothing.
sleep 1
until_shot followed.png "curve read again" "$CHECK" $EXCEPT followed.png "$W" "$H" 2

STEP="readout of a three-digit exponent"
xdotool key alt+d
DIALOG=$(wait_for_window '^Incarca Fisierul$')
expect_focus "$DIALOG" "the open dialog"
type_file_name "$WORK/tiny.dat" 100 || fail "the open dialog still shown 10 s after each of 3 Returns"
expect_focus "$MAIN" "the main window after the dialog"
# The readout of the cross-hair on the zigzag fits its label too: the click
# waits for the new curve, drawn with the readout emptied.
until_shot tiny.png "new curve" plot_changed followed.png tiny.png
xdotool mousemove 40 $((H - 40)) click 1 # the first point, (1, -2.5e-300)
until_shot readout.png "readout that fits its label" "$CHECK" --readout readout.png

STEP="a slow simulator: repainting, no input"
import -window root plot.png
move_viewer 300 300 # over the plot
expect_focus "$MAIN" "the main window"
xdotool key alt+s
wait_for_file ruvo-args.txt 50 "the simulator did not start"
# away, so that the plot it covered has to be painted anew during the run
xdotool windowmove "$VIEWER" $((W - 50)) $((H - 50))
xdotool mousemove $((PANEL + 54)) 68 click 1 # "&Desen Grafice"
xdotool key alt+d
# The plot whole again on a screenshot taken before the simulator's end.
repainted_in_run() {
    if "$CHECK" --repainted plot.png running.png "$VX" "$VY" "$VW" "$VH" > repaint.txt; then
        repainted=true
    else
        repainted=false
    fi
    if [ -f ruvo-done.txt ]; then
        cat repaint.txt >&2
        fail "the simulator ended before the plot was repainted (or before the checks; then make it slower)"
    fi
    cat repaint.txt
    $repainted
}
until_shot running.png "plot repainted during the run" repainted_in_run
wait_for_file ruvo-done.txt 100 "the simulator did not end"
# The run ends in the box of its spoilt result, which holds all input to
# the main window from then on: a click or a key acted on after the run
# opens the dialog before the box comes. So the box, not a fixed time, ends
# the look for a dialog.
STEP="the result on the plot, spoilt by the run"
no_dialog_after_run() {
    if xdotool search --onlyvisible --name '^Incarca Fisierul$' > /dev/null 2>&1; then
        fail "a click or a key made during the run opened the dialog afterwards"
    fi
}
n=0
until xdotool search --onlyvisible --name '^Eroare$' > /dev/null 2>&1; do
    no_dialog_after_run
    n=$((n + 1))
    [ $n -le 150 ] || fail "no box of the spoilt result"
    sleep 0.1
done
no_dialog_after_run
BOX=$(wait_for_window '^Eroare$')
expect_focus "$BOX" "the box of the result"
xdotool key Return
wait_until_gone '^Eroare$'
# Graph has left the wait once a shortcut works again (a slow machine may
# take a moment after the simulator's end): until then a close request
# would be dropped with the rest of the input.
STEP="a shortcut after the run"
xdotool key alt+i
wait_for_window '^Incarca Fisierul$' > /dev/null
xdotool key Escape
wait_until_gone '^Incarca Fisierul$'

STEP="closing the viewer through the window manager"
"$PROBE" close "$VIEWER"
wait_until_gone '^second.dat$'
rm -f ruvo-args.txt
xdotool mousemove 300 300 click 1
expect_focus "$MAIN" "the main window"
xdotool key alt+s # no input any more: a box, and no simulator
wait_for_window '^Eroare$' > /dev/null
[ ! -f ruvo-args.txt ] || fail "the simulator ran after the viewer was closed"
xdotool key Return
wait_until_gone '^Eroare$'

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
# a cache is no setting: fontconfig writes one there where the system's is stale
left=$(find home -path home/.cache -prune -o -type f -print)
if [ -n "$left" ]; then
    echo "Graph left settings behind:"
    echo "$left"
    exit 1
fi
