#!/bin/sh
# scripts/pictures makes the pictures of docs/ anew from a build: curbo's is
# the one in docs/ to the pixel (if not, the screen changed and docs/ shows
# an old one: run scripts/pictures), and Graph's holds the red curve and the
# green cross-hair.
# usage: docs_pictures.sh SOURCE_DIR BUILD_DIR PNG_COMPARE SCRATCH
set -u
source=$1 build=$2 compare=$3 scratch=$4
rm -rf "$scratch"
"$source/scripts/pictures" "$build" "$scratch" || exit 1
failed=0
if ! "$compare" "$scratch/curbo.png" "$source/docs/curbo.png" 1; then
    echo "docs/curbo.png is not what curbo-shot draws today: run scripts/pictures"
    failed=1
fi
colours=$(convert "$scratch/graph.png" -format %c histogram:info:-)
for colour in "#FF0000 the curve" "#008000 the cross-hair"; do
    set -- $colour
    echo "$colours" | grep -q " $1 " || { echo "Graph's picture lacks $2 ($1)"; failed=1; }
done
exit $failed
