#!/bin/sh
# Runs a command under a window manager of a desktop, started on the X
# display it finds (tests/xvfb-exec gives one), with a configuration and a
# session bus of its own; ends it afterwards. A window manager that is not
# installed ends the run with status 77, which CTest shows as skipped.
# Usage: window_manager.sh kwin|mutter COMMAND [ARG...]
set -u
case $1 in
kwin) program=kwin_x11 ;;
mutter) program=mutter ;;
*) echo "window_manager.sh: no window manager $1" >&2; exit 2 ;;
esac
shift
if ! command -v $program > /dev/null || ! command -v dbus-run-session > /dev/null; then
    echo "$program is not installed: skipped"
    exit 77
fi
home=$(mktemp -d) || exit 1
case $program in
kwin_x11) HOME=$home dbus-run-session -- kwin_x11 --replace > "$home/wm.log" 2>&1 & ;;
mutter) HOME=$home dbus-run-session -- mutter --x11 --replace > "$home/wm.log" 2>&1 & ;;
esac
manager=$!
trap 'kill $manager 2> /dev/null; wait $manager 2> /dev/null; rm -rf "$home"' EXIT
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
