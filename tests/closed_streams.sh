#!/bin/sh
# Graph and Ruvo.exe started with stdin, stdout and stderr closed: each
# closed one is put on /dev/null, so that what they print lands in no file
# they open and not in the X connection. Ruvo.exe writes the same results
# as with its streams open (its lines on stdout not among them) and refuses
# a bad input with status 1. Graph, on the virtual X server, has the three
# on /dev/null, loads a curve through the open dialog, reads its file again
# when it no longer reads (the line for stderr goes nowhere), still answers
# and draws, and ends with status 0 on Alt+E.
# usage: closed_streams.sh GRAPH WM_PROBE SHOT_CHECK RUVO INPUT WORK_FOLDER
set -u
graph=$1 probe=$2 check=$3 ruvo=$4 input=$5 work=$6
rm -rf "$work"
mkdir -p "$work/open" "$work/graph/home" && cd "$work" || exit 1
pid=
fail() {
    echo "$*"
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    exit 1
}
on_null() {
    for fd in 0 1 2; do
        to=$(readlink "/proc/$1/fd/$fd")
        [ "$to" = /dev/null ] || fail "$2 started with its streams closed has $to as descriptor $fd"
    done
}

cp "$input" open/in.dat || fail "cannot copy the input"
(cd open && "$ruvo" in.dat >/dev/null) || fail "Ruvo.exe failed with its streams open"
printf 'masa=-1\r\n' >rau.dat
for closed in '<&- >&- 2>&-' '>&- 2>&-' '>&-' '2>&-' '<&-'; do
    rm -rf closed && mkdir closed && cp "$input" closed/in.dat || fail "cannot copy the input"
    (cd closed && eval "exec timeout 20 \"\$ruvo\" in.dat >/dev/null 2>&1 $closed")
    status=$?
    [ $status -eq 0 ] || fail "Ruvo.exe with $closed: status $status"
    diff -r open closed || fail "Ruvo.exe wrote other results with $closed"
    cp rau.dat closed/ || exit 1
    (cd closed && eval "exec timeout 20 \"\$ruvo\" rau.dat >/dev/null 2>&1 $closed")
    status=$?
    [ $status -eq 1 ] || fail "Ruvo.exe on a bad input with $closed: status $status"
    [ "$(ls closed | tr '\n' ' ')" = "$(ls open | tr '\n' ' ')rau.dat " ] ||
        fail "Ruvo.exe on a bad input with $closed left: $(ls closed)"
done

cd graph || exit 1
printf '0,0\r\n10,1\r\n20,0\r\n30,1\r\n40,0\r\n' >curve.dat
HOME="$PWD/home" XDG_CONFIG_HOME= XDG_RUNTIME_DIR= "$graph" <&- >&- 2>&- &
pid=$!
main=$(timeout 20 xdotool search --sync --onlyvisible --name '^Velmora$' | head -n 1)
[ -n "$main" ] || fail "no main window with the streams closed"
"$probe" settle "$main" || fail "Graph did not answer once its window showed"
on_null "$pid" Graph

xdotool key alt+d
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Incarca Fisierul$' | head -n 1)
[ -n "$dialog" ] || fail "no open dialog after Alt+D"
"$probe" settle "$dialog" || fail "Graph did not answer once the dialog showed"
xdotool type --delay 5 "$PWD/curve.dat"
xdotool key Return
n=0
while xdotool search --onlyvisible --name '^Incarca Fisierul$' >/dev/null 2>&1; do
    n=$((n + 1))
    [ $n -le 100 ] || fail "the open dialog stays"
    sleep 0.1
done
"$probe" settle "$main" || fail "Graph did not answer after the dialog"
set -- $(xdotool getdisplaygeometry)
import -window root shot.png
"$check" shot.png "$1" "$2" || fail "the curve loaded with the streams closed is not drawn"

# spoilt, the file is read again (its access time passes its change) and
# its line goes to stderr; Graph then still answers and draws
printf '0,0\r\nrau\r\n' >curve.dat
n=0
until [ "$(stat -c '%.9X' curve.dat)" \> "$(stat -c '%.9Y' curve.dat)" ]; do
    n=$((n + 1))
    [ $n -le 100 ] || fail "Graph never read the spoilt file again (or its access time is not kept)"
    sleep 0.1
done
"$probe" settle "$main" || fail "Graph did not answer after its line for stderr"
import -window root spoilt.png
"$check" spoilt.png "$1" "$2" || fail "the curve is not kept after its line for stderr"

xdotool key alt+e
n=0
while kill -0 "$pid" 2>/dev/null; do
    n=$((n + 1))
    [ $n -le 100 ] || fail "Graph did not end after Alt+E"
    sleep 0.1
done
wait "$pid"
status=$?
pid=
[ $status -eq 0 ] || fail "Graph ended with status $status"
echo "Ruvo.exe and Graph with their streams closed: on /dev/null, results and pictures as usual"
