#!/bin/sh
# The real curbo in its SDL window on a 1280x1024 X screen (scale 2): after
# a key script typed with xdotool, the window must show exactly what
# curbo-shot writes for the same script. Closing the window in the middle of
# the cursor or of the dialog ends the program with status 0, and so does
# Esc in the main menu. A file renamed over while curbo waits brings the
# window the new page, and F2 writes that page; a file whose folder is
# deleted and made anew brings it too. Started with stderr closed, curbo
# still shows a note and ends on Esc.
# usage: sdl_curbo_test.sh CURBO CURBO_SHOT PNG_COMPARE X_WINDOW DATA_DIR WORKDIR
set -u
curbo=$1 shot=$2 compare=$3 xwindow=$4 data=$5 dir=$6
mkdir -p "$dir" || exit 1
cd "$data" || exit 1
files="unda.dat crestere.dat rampa.dat"
pid=

fail() {
    echo "$1"
    cat "$dir/err.txt" 2>/dev/null
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    exit 1
}

# the window must come to show REFERENCE (the X server may lag behind)
shows() {
    tries=0
    until import -window "$id" "$dir/window.png" 2>/dev/null &&
        "$compare" "$dir/window.png" "$1" 2 >"$dir/compare.txt"; do
        tries=$((tries + 1))
        [ $tries -le 40 ] || fail "$2: window and curbo-shot differ: $(cat "$dir/compare.txt")"
        sleep 0.25
    done
}

# starts curbo on the files and waits for its first page
start() {
    "$shot" "$dir/start.png" $files 2>/dev/null || fail "curbo-shot could not draw the start"
    # shellcheck disable=SC2086
    "$curbo" $files >"$dir/out.txt" 2>"$dir/err.txt" &
    pid=$!
    id=$(timeout 20 xdotool search --sync --name '^curbo$' | head -n 1)
    [ -n "$id" ] || fail "no window titled curbo"
    shows "$dir/start.png" "start"
    xdotool mousemove --window "$id" 100 100
}

ends_with() {
    wait "$pid"
    status=$?
    pid=
    [ "$status" -eq "$1" ] || fail "$2: status $status, not $1"
}

# the cursor stepping against a zoomed frame, then the window closed
start
"$shot" --keys "x 2 Enter 6 Enter Down Enter Enter Enter c Right Right Ctrl+Right" \
    "$dir/ref.png" $files 2>/dev/null || fail "curbo-shot failed"
xdotool key x 2 Return 6 Return Down Return Return Return c Right Right ctrl+Right
shows "$dir/ref.png" "cursor on a zoomed frame"
"$xwindow" close "$id" || fail "could not ask the window to close"
ends_with 0 "window closed in the cursor"

# the dialog with a typed value, then Esc in the dialog and in the menu
start
"$shot" --keys "Right y 0 Enter 40 Enter Down 3" "$dir/ref.png" $files 2>/dev/null ||
    fail "curbo-shot failed"
xdotool key Right y 0 Return 4 0 Return Down 3
shows "$dir/ref.png" "dialog with typed values"
xdotool key Escape Escape
ends_with 0 "Esc in the dialog and the menu"

# the window closed in the middle of the dialog
start
xdotool key x 5
"$shot" --keys "x 5" "$dir/ref.png" $files 2>/dev/null || fail "curbo-shot failed"
shows "$dir/ref.png" "dialog open"
"$xwindow" close "$id" || fail "could not ask the window to close"
ends_with 0 "window closed in the dialog"

# a file renamed over while the menu waits, as the simulator writes; then F2
live="$dir/live" ref="$dir/live_ref"
rm -rf "$live" "$ref"
mkdir -p "$live" "$ref" || fail "no folders for the live run"
cp $files "$live" && cp $files "$ref" && cp unda.dat "$ref/rampa.dat" || fail "cannot copy the data"
cd "$live" || exit 1
start
(cd "$ref" && "$shot" "$dir/new_page.png" $files && "$shot" --keys F2 "$dir/f2.png" $files) \
    2>/dev/null || fail "curbo-shot failed on the new files"
cp "$data/unda.dat" rampa.dat.tmp && mv rampa.dat.tmp rampa.dat || fail "cannot replace rampa.dat"
shows "$dir/new_page.png" "rampa.dat replaced while curbo waits"
xdotool key F2
shows "$dir/f2.png" "the note of F2"
"$compare" curbo-001.png "$dir/new_page.png" 1 >"$dir/compare.txt" ||
    fail "F2's picture is not the page: $(cat "$dir/compare.txt")"
xdotool key Escape
ends_with 0 "Esc after F2"

# the watched folder deleted and made anew while the menu waits: the window
# follows the new file without R
gone="$dir/gone" ref="$dir/gone_ref"
rm -rf "$gone" "$ref"
mkdir -p "$gone/d" "$ref/d" || fail "no folders for the lost folder"
cp "$data/rampa.dat" "$gone/d" && cp "$data/unda.dat" "$ref/d/rampa.dat" || fail "cannot copy the data"
files=d/rampa.dat
cd "$gone" || exit 1
start
(cd "$ref" && "$shot" "$dir/new_page.png" $files) 2>/dev/null || fail "curbo-shot failed on the new file"
rm -rf d || fail "cannot delete d/"
sleep 0.5 # curbo reads it gone
mkdir d && cp "$data/unda.dat" d/rampa.dat || fail "cannot make d/ anew"
shows "$dir/new_page.png" "d/ deleted and made anew while curbo waits"
xdotool key Escape
ends_with 0 "Esc after the folder came back"

# started with stdin and stderr closed: the note of a file deleted while the
# menu waits goes to stderr too, which must not be the display's connection
# (the watch's descriptor takes 0, the display's 2; the message would end
# the connection or freeze curbo); the note shows, and Esc ends it
closed="$dir/closed"
rm -rf "$closed"
mkdir -p "$closed" && cp "$data/rampa.dat" "$data/unda.dat" "$closed" || fail "cannot copy the data"
cd "$closed" || exit 1
"$shot" "$dir/start.png" rampa.dat unda.dat 2>/dev/null || fail "curbo-shot could not draw the start"
"$curbo" rampa.dat unda.dat <&- >"$dir/out.txt" 2>&- &
pid=$!
id=$(timeout 20 xdotool search --sync --name '^curbo$' | head -n 1)
[ -n "$id" ] || fail "no window titled curbo with stderr closed"
shows "$dir/start.png" "start with stderr closed"
err_is=$(readlink "/proc/$pid/fd/2")
[ "$err_is" = /dev/null ] || fail "curbo started with stderr closed has $err_is as stderr"
rm rampa.dat || fail "cannot delete rampa.dat"
tries=0
until import -window "$id" "$dir/window.png" 2>/dev/null &&
    ! "$compare" "$dir/window.png" "$dir/start.png" 2 >/dev/null; do
    tries=$((tries + 1))
    [ $tries -le 40 ] || fail "no note for the deleted file with stderr closed"
    sleep 0.25
done
xdotool key Escape
tries=0
while kill -0 "$pid" 2>/dev/null && [ $tries -le 40 ]; do
    tries=$((tries + 1))
    sleep 0.25
done
kill -0 "$pid" 2>/dev/null && fail "curbo froze with stderr closed"
ends_with 0 "Esc with stderr closed"

# the thread that waits on the watch cannot be made (each thread's stack is
# as large as the stack limit, far beyond what can be had): one line that
# names the cause and status 1, not an abort
cd "$closed" || exit 1
cp "$data/rampa.dat" . || fail "cannot copy the data"
(ulimit -s 100000000 && exec "$curbo" rampa.dat) >"$dir/out.txt" 2>"$dir/err.txt"
status=$?
[ "$status" -eq 1 ] || fail "without a watch thread: status $status, not 1"
grep -qx "gfx: key_wait: cannot start the descriptor's thread: Resource temporarily unavailable" \
    "$dir/err.txt" || fail "without a watch thread: no line with the cause"

echo "curbo's window equals curbo-shot's picture at scale 2; every way out ends with 0"
