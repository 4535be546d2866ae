# Sourced by the scripts that drive Graph on an X server with xdotool; they
# set PROBE to the helper frontend/tests/wm_probe.

# to stderr, so that a failure inside $(...) is still shown
fail() {
    echo "$*" >&2
    exit 1
}

# Waits up to 15 s for a window named $1 and prints its id. The window
# counts as shown once Graph has answered a ping sent after it was mapped:
# what Graph asks of the window manager on the map (Qt activates a window
# only then) is with the manager before the next click or key, however
# loaded the machine.
wait_for_window() {
    n=0
    until id=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -n 1) && [ -n "$id" ]; do
        n=$((n + 1))
        [ $n -le 150 ] || fail "no window named $1"
        sleep 0.1
    done
    "$PROBE" settle "$id" || fail "Graph did not answer after window $1 showed"
    echo "$id"
}

# Waits up to 10 s for the keyboard focus to be in window $1.
expect_focus() {
    n=0
    until [ "$(xdotool getwindowfocus 2> /dev/null)" = "$1" ]; do
        n=$((n + 1))
        [ $n -le 100 ] || fail "keyboard focus in $(xdotool getwindowfocus), not in $2"
        sleep 0.1
    done
}
