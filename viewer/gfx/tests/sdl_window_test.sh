#!/bin/sh
# The SDL window on a 1280x1024 X screen: it must show the known picture at
# scale 2, pixel for pixel as the headless screen renders it, show it again
# after being covered, turn real key presses into the PC key codes, and end
# the program with status 0 when the window is closed.
# usage: sdl_window_test.sh PICTURE_WINDOW PICTURE_PNG PNG_COMPARE X_WINDOW WORKDIR
set -u
window=$1 png=$2 compare=$3 xwindow=$4 dir=$5
mkdir -p "$dir" && cd "$dir" || exit 1
rm -f out.txt err.txt shot.png ref.png

fail() {
    echo "$1"
    cat err.txt
    kill "$pid" 2>/dev/null
    exit 1
}
# starts the program and waits until its window shows the picture
start() {
    rm -f out.txt
    "$window" >out.txt 2>err.txt &
    pid=$!
    tries=0
    until grep -q '^shown$' out.txt; do
        tries=$((tries + 1))
        [ $tries -le 100 ] || fail "the window never showed the picture"
        sleep 0.1
    done
    id=$(xdotool search --sync --name '^curbo$' | head -n 1)
    [ -n "$id" ] || fail "no window titled curbo"
}

start
"$png" ref.png || fail "the headless rendering could not be written"

# the X server may take a moment to show what was presented
shows_picture() {
    for try in 1 2 3 4 5; do
        import -window "$id" shot.png && "$compare" shot.png ref.png 2 >compare.txt && return 0
        sleep 0.5
    done
    return 1
}
shows_picture || fail "window and headless screen differ: $(cat compare.txt)"
"$xwindow" cover "$id" || fail "could not cover the window"
shows_picture || fail "after being covered, window and headless screen differ: $(cat compare.txt)"

xdotool mousemove --window "$id" 100 100
xdotool key a A Return ctrl+a Up ctrl+Right F1 Tab BackSpace Delete Escape
wait "$pid"
status=$?
[ $status -eq 0 ] || fail "the program ended with status $status"
got=$(grep '^key' out.txt | tr '\n' ' ')
want="key 97 key 65 key 13 key 1 key 328 key 372 key 315 key 9 key 8 key 339 key 27 "
[ "$got" = "$want" ] || fail "keys: got '$got', want '$want'"

start
"$xwindow" close "$id" || fail "could not ask the window to close"
wait "$pid"
status=$?
[ $status -eq 0 ] || fail "closing the window: status $status"
grep -q '^key' out.txt && fail "closing the window gave a key"
echo "window equals the headless screen at scale 2, also after being covered;" \
    "keys as expected; closes with status 0"
