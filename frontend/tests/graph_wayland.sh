#!/bin/sh
# Runs the real Graph on a Wayland compositor nested in a virtual X server
# (window_manager.sh sway|weston[_xwayland]): on native Wayland, or through
# the compositor's XWayland when GRAPH_DISPLAY names it. The keys and the
# clicks are sent with xdotool to the compositor's window, which hands them
# to Graph as a seat does; the windows, their order and the keyboard focus
# are asked of the compositor (swaymsg, weston-debug's scene graph; weston
# tells no focus, its XWayland does):
# - the main window comes over the whole output, and a box takes the keys
#   and gives them back;
# - the viewer comes above the main window (floating where the compositor
#   tiles, the main window keeping its place), and the keys act on the main
#   window at once, whichever of the two the compositor gave the keyboard;
# - a dialog opens above the viewer, and the curve it loads is drawn on
#   the screen (checked on native Wayland where the main window covers the
#   output);
# - a click on the plot leaves the viewer above the main window;
# - Alt+E ends the program with status 0.
# Usage: graph_wayland.sh GRAPH SHOT_CHECK STUB_SIMULATOR WORK_FOLDER
set -eu
GRAPH=$1
CHECK=$2
STUB=$3
WORK=$4
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK"
printf 'durata=1\r\n' > input.dat
printf '0,0\r\n10,1\r\n20,0\r\n30,1\r\n40,0\r\n' > curve.dat
cp "$STUB" Ruvo.exe
mkdir -m 700 runtime

# on XWayland as in a Wayland session whose Qt goes by X: the compositor's
# WAYLAND_DISPLAY kept, xcb asked for
if [ -n "${GRAPH_DISPLAY:-}" ]; then
    set -- env DISPLAY="$GRAPH_DISPLAY" QT_QPA_PLATFORM=xcb
else
    set -- env -u DISPLAY QT_QPA_PLATFORM=wayland
fi
# (a leak in a library that is unloaded before the end is told by its caller)
HOME="$WORK" XDG_RUNTIME_DIR="$WORK/runtime" LSAN_OPTIONS="${LSAN_OPTIONS:-}:fast_unwind_on_malloc=0" \
    "$@" "$GRAPH" > graph.log 2>&1 &
PID=$!
STEP=start
trap 'status=$?; kill $PID 2>/dev/null || true
      if [ $status -ne 0 ]; then echo "failed at: $STEP"; cat graph.log; fi' EXIT

fail() {
    echo "$*" >&2
    exit 1
}

# The compositor's windows from the top down, one a line:
# title|floating (1, 0)|focused (1, 0, - unknown)|x|y|width|height
# Under sway the place is the window's whole box in the layout, title bar
# and all: its tree gives a window's box less the title bar of the border
# drawn, and a window just mapped has none drawn until it has taken the size
# sway gave it, so that the same box shows a title bar's height lower a
# moment later.
windows() {
    case $COMPOSITOR in
    sway)
        swaymsg -r -t get_tree | python3 -c '
import json, sys
rows = []
def walk(node, floating):
    for child in node.get("nodes", []):
        walk(child, False)
    for child in node.get("floating_nodes", []):
        walk(child, True)
    if node.get("pid") is not None:
        r, title = node["rect"], node["deco_rect"]["height"]
        rows.append("%s|%d|%d|%d|%d|%d|%d" % (node["name"], floating, node["focused"], r["x"],
                                           r["y"] - title, r["width"], r["height"] + title))
walk(json.load(sys.stdin), False)
print("\n".join(reversed(rows)))'
        ;;
    weston)
        if [ -n "${GRAPH_DISPLAY:-}" ]; then
            focus=$(DISPLAY=$GRAPH_DISPLAY xdotool getwindowfocus getwindowname 2> /dev/null || true)
        else
            focus=-
        fi
        XDG_RUNTIME_DIR=$WESTON_RUNTIME weston-debug scene-graph 2> /dev/null |
            awk -v focus="$focus" -F"'" '
                /top-level window / { title = $2; next }
                title != "" && /position:/ {
                    k = 0
                    while (match($0, /-?[0-9]+/)) {
                        p[++k] = substr($0, RSTART, RLENGTH)
                        $0 = substr($0, RSTART + RLENGTH)
                    }
                    f = focus == "-" ? "-" : (focus == title)
                    print title "|0|" f "|" p[1] "|" p[2] "|" p[3] - p[1] "|" p[4] - p[2]
                    title = ""
                }'
        ;;
    esac
}

# Waits up to 15 s for a window titled $1 and prints its line.
wait_for_window() {
    n=0
    until line=$(windows | grep -m 1 "^$1|"); do
        n=$((n + 1))
        [ $n -le 150 ] || fail "no window $1; the windows: $(windows)"
        sleep 0.1
    done
    echo "$line"
}

wait_until_gone() {
    n=0
    while windows | grep -q "^$1|"; do
        n=$((n + 1))
        [ $n -le 100 ] || fail "window $1 still shown"
        sleep 0.1
    done
}

has_window() {
    windows | grep -q "^$1|"
}

ended() {
    ! kill -0 $PID 2> /dev/null
}

# Presses key $1 and waits up to 15 s until the command after it succeeds.
# Where the compositor tells no focus the press is made again every 2 s:
# weston hands the keyboard back to a window a moment after the one above it
# closed, and says so to no one.
press() {
    key=$1
    shift
    xdotool key "$key"
    n=0
    until "$@"; do
        n=$((n + 1))
        [ $n -le 150 ] || fail "$key did not lead to: $*; the windows: $(windows)"
        [ $((n % 20)) != 0 ] || ! windows | grep -q '|-|' || xdotool key "$key"
        sleep 0.1
    done
}

# Waits up to 10 s for window $1 to lie above window $2.
expect_above() {
    n=0
    until windows | awk -F'|' -v a="$1" -v b="$2" '$1 == a { pa = NR } $1 == b { pb = NR }
            END { exit !(pa > 0 && pb > 0 && pa < pb) }'; do
        n=$((n + 1))
        [ $n -le 100 ] || fail "$1 is not above $2; from the top: $(windows)"
        sleep 0.1
    done
}

# Waits up to 10 s for the keyboard in one of the windows $@, where the
# compositor tells.
expect_focus() {
    n=0
    until focused=$(windows | awk -F'|' '$3 == "1" || $3 == "-" { print $1; exit }') &&
        for title in "$@"; do [ "$focused" = "$title" ] || [ "$focused" = - ] && break; done; do
        n=$((n + 1))
        [ $n -le 100 ] || fail "the keyboard is with ${focused:-no window}, not with $*"
        sleep 0.1
    done
}

set -- $(xdotool getdisplaygeometry)
W=$1
H=$2
xdotool mousemove $((W / 2)) $((H / 2))

STEP="main window"
# it covers the output, once maximized where the compositor does not tile,
# as the one window of the workspace where it does (a view may reach beyond
# the output with its shadow)
wait_for_window Velmora > /dev/null
n=0
while line=$(windows | grep -m 1 '^Velmora|') && IFS='|' read -r _ FLOAT _ MX MY MW MH << EOF &&
$line
EOF
    [ "$MX" -gt 0 ] || [ "$MY" -gt 0 ] || [ $((MX + MW)) -lt "$W" ] || [ $((MY + MH)) -lt "$H" ]; do
    n=$((n + 1))
    [ $n -le 100 ] || fail "main window at $MX,$MY, ${MW}x$MH, not over the ${W}x$H output"
    sleep 0.1
done
[ "$FLOAT" = 0 ] || fail "the main window floats"
expect_focus Velmora

STEP="Alt+S with no input: the box takes the keyboard and gives it back"
press alt+s has_window Eroare
expect_above Eroare Velmora
expect_focus Eroare
xdotool key Return
wait_until_gone Eroare
expect_focus Velmora

STEP="the viewer above the main window, the keys on the main window"
press alt+i has_window 'Incarca Fisierul'
expect_focus 'Incarca Fisierul'
xdotool type --delay 5 "$WORK/input.dat"
xdotool key Return
line=$(wait_for_window input.dat)
IFS='|' read -r _ FLOAT _ VX VY VW VH << EOF
$line
EOF
[ $COMPOSITOR != sway ] || [ "$FLOAT" = 1 ] || fail "the viewer is tiled, not floating"
line=$(windows | grep -m 1 '^Velmora|')
[ "${line#*|*|*|}" = "$MX|$MY|$MW|$MH" ] ||
    fail "the main window at ${line#*|*|*|} beside the viewer, at $MX|$MY|$MW|$MH before"
expect_above input.dat Velmora
expect_focus Velmora input.dat
if [ "$(windows | head -n 1 | cut -d'|' -f3)" = - ]; then
    echo "with the viewer shown, the compositor tells not where the keyboard is"
else
    echo "with the viewer shown, the keyboard is with: $focused"
fi
press alt+s test -f ruvo-done.txt
# Graph drops the input while the simulator runs: keys count again once it
# has reaped the simulator, which may be a while after its last file
n=0
while cat /proc/[0-9]*/status 2> /dev/null | awk -v graph=$PID '/^Name:/ { name = $2 }
        /^PPid:/ && $2 == graph && name == "Ruvo.exe" { found = 1 } END { exit !found }'; do
    n=$((n + 1))
    [ $n -le 150 ] || fail "the simulator not ended 15 s after its last file"
    sleep 0.1
done

STEP="a dialog above the viewer, the curve on the screen"
press alt+d has_window 'Incarca Fisierul'
expect_above 'Incarca Fisierul' input.dat
expect_focus 'Incarca Fisierul'
xdotool type --delay 5 "$WORK/curve.dat"
xdotool key Return
wait_until_gone 'Incarca Fisierul'
expect_focus Velmora input.dat
if [ $COMPOSITOR != sway ] && [ -z "${GRAPH_DISPLAY:-}" ]; then
    # the screen is taken again until the curve is on it
    n=0
    until import -window root shot.png &&
        "$CHECK" --except "$VX" "$VY" "$VW" "$VH" shot.png "$W" "$H" > shot.log; do
        n=$((n + 1))
        [ $n -le 50 ] || fail "the curve is not on the screen: $(head -n 5 shot.log)"
        sleep 0.1
    done
fi

STEP="a click on the plot"
xdotool mousemove $((MX + 300)) $((MY + 300)) click 1
expect_above input.dat Velmora
expect_focus Velmora input.dat

STEP="Alt+E"
press alt+e ended
trap - EXIT
wait $PID || fail "Graph ended with a failure status: $(cat graph.log)"
