#!/bin/sh
# Graph under valgrind on a virtual X server of its own (tests/xvfb-exec):
# started, a result loaded with "&Desen Grafice" through the real dialog, the
# plot clicked, and ended with "I&esire". valgrind must report no memory error
# and no block lost by Graph itself. Every wait has a bound: a window that
# does not come or go fails the test with the windows shown. With "fresh",
# Graph has a new home folder at a path longer than any usual one (past
# some length fontconfig's parser builds its paths otherwise) and a font
# cache that starts empty; else the home and the caches are the caller's.
# usage: graph_valgrind.sh GRAPH SUPPRESSIONS WORK_FOLDER [fresh]
set -u
script=$(realpath "$0")
graph=$1 supp=$2 work=$3 fresh=${4:-}
. "$(dirname "$script")/../../frontend/tests/open_dialog.sh"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
if [ "$fresh" = fresh ]; then
    HOME=$work/home-$(printf '%0200d' 0 | tr 0 h)
    mkdir "$HOME" || exit 1
    cat >fonts.conf <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
  <dir>/usr/share/fonts</dir>
  <cachedir>$work/font-cache</cachedir>
</fontconfig>
EOF
    export HOME FONTCONFIG_FILE="$work/fonts.conf"
fi
printf '0,0\r\n10,1\r\n20,0\r\n30,1\r\n40,0\r\n' >curve.dat

# code that the regular-expression JIT writes at run time is opaque to valgrind
QT_ENABLE_REGEXP_JIT=0 valgrind -q --error-exitcode=99 --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --suppressions="$supp" "$graph" >graph.log 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT

# the names of the windows shown, for a failure message
shown() {
    for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        printf ' "%s"' "$(xdotool getwindowname "$w" 2>/dev/null)"
    done
}

# valgrind 3.19 itself now and then fails an assertion of its own as Graph
# loads a Qt plugin (truncate_DebugInfoMapping_overlaps), seen in fresh
# systems under load: that says nothing of Graph, so the whole run is made
# again, twice at most, and said so.
tool_crashed() {
    if grep -q '^valgrind: m_[a-z_]*/[a-z_]*\.c:[0-9]* .*Assertion' graph.log &&
        [ "${GRAPH_VALGRIND_TRY:-1}" -lt 3 ]; then
        echo "valgrind itself failed; once more"
        trap - EXIT
        cd / && GRAPH_VALGRIND_TRY=$((${GRAPH_VALGRIND_TRY:-1} + 1)) exec sh "$script" "$graph" "$supp" "$work" $fresh
    fi
}

wait_for_window() {
    n=0
    until xdotool search --name "$1" >/dev/null 2>&1; do
        kill -0 $pid 2>/dev/null || { echo "Graph ended before a window named $1 showed"; cat graph.log; tool_crashed; exit 1; }
        n=$((n + 1))
        [ $n -le 600 ] || { echo "no window named $1"; cat graph.log; exit 1; }
        sleep 0.1
    done
}

# Waits up to 60 s for the keyboard in the window named $1: under valgrind a
# dialog is shown long before it takes what is typed.
wait_for_focus() {
    n=0
    until [ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" = "$1" ]; do
        n=$((n + 1))
        [ $n -le 600 ] || { echo "the keyboard not in $1 after 60 s; windows:$(shown)"; cat graph.log; exit 1; }
        sleep 0.1
    done
}

wait_for_window '^Velmora$'
wait_for_focus Velmora
set -- $(xdotool getdisplaygeometry)
panel=$(($1 - 108)) # the button panel's left edge
xdotool mousemove $((panel + 54)) 68 click 1 # "&Desen Grafice" at (4, 56)
wait_for_window '^Incarca Fisierul$'
wait_for_focus 'Incarca Fisierul'
# under valgrind, 20 s for the dialog to go after each Return
type_file_name "$work/curve.dat" 200 ||
    { echo "the open dialog still shown 20 s after each of 3 Returns; windows:$(shown)"; cat graph.log; exit 1; }
sleep 1
xdotool mousemove 300 300 click 1
sleep 0.5
import -window root shot.png # to look at when it fails
sleep 0.5
xdotool mousemove $((panel + 54)) 119 click 1 # "I&esire" at (4, 107), 100 x 25
# valgrind's leak check takes a while at the end, but not for ever
n=0
while kill -0 $pid 2>/dev/null; do
    n=$((n + 1))
    [ $n -le 600 ] || { echo "Graph did not end 60 s after I&esire; windows:$(shown)"; cat graph.log; exit 1; }
    sleep 0.1
done
wait $pid
status=$?
trap - EXIT
cat graph.log
[ $status -eq 0 ] || { echo "Graph under valgrind ended with status $status"; tool_crashed; exit 1; }
echo "Graph under valgrind: no memory error, no block lost"
