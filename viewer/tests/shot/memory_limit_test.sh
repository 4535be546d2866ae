#!/bin/sh
# curbo on a display under address-space limits rising from 16 MiB by 1 MiB:
# at each it either shows its window (until timeout ends it) or ends with
# status 1 and a last line that names the cause; never with the line for a
# missing display while there is one. (Below some limit the loader cannot
# map the libraries, status 127, before curbo runs.)
# usage: memory_limit_test.sh CURBO DATA_DIR
set -u
curbo=$1 data=$2
cd "$data" || exit 1
kb=16384
while [ $kb -le 131072 ]; do
    out=$( (ulimit -v $kb && exec timeout 2 "$curbo" rampa.dat) 2>&1)
    status=$?
    last=$(printf '%s\n' "$out" | tail -n 1)
    case $status:$last in
    *"No display"*)
        echo "at $kb KiB curbo says there is no display: $last"
        exit 1
        ;;
    124:*)
        echo "the window shows from $kb KiB on; below, each end names its cause"
        exit 0
        ;;
    127:* | 1:?*) ;;
    *)
        echo "at $kb KiB: status $status, last line '$last'"
        exit 1
        ;;
    esac
    kb=$((kb + 1024))
done
echo "no window even at $kb KiB"
exit 1
