#!/bin/sh
# Runs a command under a window manager of a desktop, started on the X
# display it finds (tests/xvfb-exec gives one), with a configuration and a
# session bus of its own; ends it afterwards, with all it started (the run
# fails if any of it outlives that). A window manager that is not
# installed ends the run with status 77, which CTest shows as skipped.
# A Wayland compositor (sway, weston) runs nested: its output is a window on
# that X display, which takes the keys and the pointer that xdotool sends
# there and hands them on to its clients, as a seat does. The command then
# gets COMPOSITOR, WAYLAND_DISPLAY (a path) and, in a row ending in
# _xwayland, the compositor's XWayland display as GRAPH_DISPLAY.
# Usage: window_manager.sh kwin|mutter|xfwm4|sway|weston[_xwayland] COMMAND [ARG...]
set -u
xwayland=false
case $1 in
kwin) program=kwin_x11 ;;
mutter | xfwm4 | sway | weston) program=$1 ;;
sway_xwayland | weston_xwayland) program=${1%_xwayland} xwayland=true ;;
*) echo "window_manager.sh: no window manager $1" >&2; exit 2 ;;
esac
shift
for needed in $program dbus-run-session $($xwayland && echo Xwayland); do
    if ! command -v $needed > /dev/null; then
        echo "$needed is not installed: skipped"
        exit 77
    fi
done
home=$(mktemp -d) || exit 1
case $program in
kwin_x11) HOME=$home setsid dbus-run-session -- kwin_x11 --replace > "$home/wm.log" 2>&1 & ;;
mutter) HOME=$home setsid dbus-run-session -- mutter --x11 --replace > "$home/wm.log" 2>&1 & ;;
xfwm4) HOME=$home setsid dbus-run-session -- xfwm4 --replace --compositor=off > "$home/wm.log" 2>&1 & ;;
sway | weston)
    # the output as large as the X screen it is nested in
    set -- $(xdotool getdisplaygeometry) "$@"
    width=$1 height=$2
    shift 2
    runtime=$home/runtime
    mkdir -m 700 "$runtime"
    ;;
esac
case $program in
sway)
    # sway will not run as root: then it runs as nobody, in a runtime
    # folder of its own, whose sockets root may still use
    as=
    if [ "$(id -u)" = 0 ]; then
        chown nobody "$home" "$runtime"
        as="setpriv --reuid=nobody --regid=nogroup --clear-groups"
    fi
    {
        echo "output * mode ${width}x$height"
        if $xwayland; then
            echo "xwayland enable"
            # (its X server lets in only sway's user unless told)
            echo "exec xhost +si:localuser:$(id -un) && echo \$DISPLAY > $runtime/xwayland"
        else
            echo "xwayland disable"
        fi
    } > "$home/sway.conf"
    HOME=$home XDG_RUNTIME_DIR=$runtime WLR_BACKENDS=x11 WLR_RENDERER=pixman \
        WLR_LIBINPUT_NO_DEVICES=1 setsid $as dbus-run-session -- sway -c "$home/sway.conf" \
        > "$home/wm.log" 2>&1 &
    ;;
weston)
    printf '[core]\nxwayland=%s\n[shell]\npanel-position=none\n' $xwayland > "$home/weston.ini"
    HOME=$home XDG_RUNTIME_DIR=$runtime setsid dbus-run-session -- weston --config="$home/weston.ini" \
        --backend=x11-backend.so --width=$width --height=$height --socket=wayland-0 --debug \
        > "$home/wm.log" 2>&1 &
    ;;
esac
# Each runs in a process group of its own, ended whole: a signal to the
# bus's wrapper alone ends no more than the wrapper, and weston outlives the
# X server it is nested in, spinning, with its XWayland.
manager=$!

# The processes of the group still running, one a line (zombies aside:
# their new parent reaps them).
group_left() {
    for stat in /proc/[0-9]*/stat; do
        { read -r line < "$stat"; } 2> /dev/null || continue
        set -- ${line##*) }
        [ "$3" != "$manager" ] || [ "$1" = Z ] || echo "${line%%) *})"
    done
}

# Ends the desktop; one that leaves a process behind after 15 s fails the
# run, and what it left is killed.
end_desktop() {
    status=$?
    kill -- -$manager 2> /dev/null
    wait $manager 2> /dev/null
    n=0
    while left=$(group_left) && [ -n "$left" ]; do
        n=$((n + 1))
        if [ $n -gt 150 ]; then
            echo "window_manager.sh: $program left running:" $left >&2
            kill -s KILL -- -$manager 2> /dev/null
            status=1
            break
        fi
        sleep 0.1
    done
    rm -rf "$home"
    exit $status
}
trap end_desktop EXIT
if [ $program = sway ] || [ $program = weston ]; then
    # it serves once its socket is there, and its XWayland once it is named
    n=0
    until [ -S "$runtime/wayland-0" ] || [ -S "$runtime/wayland-1" ] &&
        { ! $xwayland || grep -q 'xserver listening on display\|^:' "$home/wm.log" \
            "$runtime/xwayland" 2> /dev/null; }; do
        n=$((n + 1))
        if [ $n -gt 150 ] || ! kill -0 $manager 2> /dev/null; then
            # (sway's XWayland tries the first 33 display numbers only)
            if grep -q 'No display available' "$home/wm.log"; then
                echo "no free X display number for XWayland: skipped"
                exit 77
            fi
            echo "window_manager.sh: $program did not start" >&2
            cat "$home/wm.log" >&2
            exit 1
        fi
        sleep 0.1
    done
    COMPOSITOR=$program
    WAYLAND_DISPLAY=$(ls -d "$runtime"/wayland-[01] | head -n 1)
    export COMPOSITOR WAYLAND_DISPLAY
    if [ $program = sway ]; then
        SWAYSOCK=$(ls "$runtime"/sway-ipc.*.sock)
        export SWAYSOCK
    else
        export WESTON_RUNTIME=$runtime
    fi
    if $xwayland; then
        GRAPH_DISPLAY=$(cat "$runtime/xwayland" 2> /dev/null ||
            sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$home/wm.log")
        export GRAPH_DISPLAY
    fi
    "$@"
    exit
fi
# it is managing once the root window names it
n=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id'; do
    n=$((n + 1))
    if [ $n -gt 150 ] || ! kill -0 $manager 2> /dev/null; then
        echo "window_manager.sh: $program did not start" >&2
        cat "$home/wm.log" >&2
        exit 1
    fi
    sleep 0.1
done
"$@"
