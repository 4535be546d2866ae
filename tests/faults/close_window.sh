#!/bin/sh
# curbo's window closed in the middle of things: in the axis dialog while a
# field is being edited, on a button row of the dialog, and in the data
# cursor. Each time the program must end at once with status 0 and no
# message beyond its start-up line. Runs inside an X server (xvfb-run).
# usage: close_window.sh CURBO CLOSE_WINDOW EXAMPLES WORKDIR
set -u
curbo=$1 close=$2 examples=$3 dir=$4
mkdir -p "$dir" || exit 1

fail() {
    echo "$1"
    cat "$dir/err.txt"
    kill "$pid" 2>/dev/null
    exit 1
}

# keys typed into the main menu, then the window closed
close_after() {
    keys=$1
    (cd "$examples" && exec "$curbo" amortizat_x.dat rezonanta_x.dat) \
        >"$dir/out.txt" 2>"$dir/err.txt" &
    pid=$!
    id=$(xdotool search --sync --name '^curbo$' | head -n 1)
    [ -n "$id" ] || fail "no window titled curbo"
    sleep 0.5
    import -window "$id" "$dir/before.png"
    xdotool key --window "$id" --delay 50 $keys
    sleep 0.5
    import -window "$id" "$dir/during.png"
    changed=$(compare -metric AE "$dir/before.png" "$dir/during.png" null: 2>&1)
    [ "$changed" != 0 ] || fail "keys '$keys': the window did not change"
    "$close" "$id" || fail "could not ask the window to close"
    wait "$pid"
    status=$?
    [ $status -eq 0 ] || fail "keys '$keys', then closed: status $status"
    [ ! -s "$dir/out.txt" ] || fail "keys '$keys', then closed: stdout '$(cat "$dir/out.txt")'"
    printf '\n    Asteptati, va rog, initializez datele.\n' | cmp -s - "$dir/err.txt" ||
        fail "keys '$keys', then closed: stderr is not the start-up line alone"
}

close_after "x 5"
close_after "y Down Down"
close_after "c Right Right"
close_after "c ctrl+Right"
echo "closing the window in the dialog and in the cursor ends curbo with status 0"
