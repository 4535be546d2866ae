/* The shared screen comparisons for the fuzz targets, in a file built
 * without coverage: their per-pixel loops would flood it. */
#include "screen.h"

Snapshot snapshot_now(void)
{
    return Snapshot();
}

std::string screen_box_diff(const Snapshot &want, int x0, int y0, int x1, int y1)
{
    return box_diff(want, x0, y0, x1, y1);
}
