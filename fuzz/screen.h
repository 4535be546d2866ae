/* The viewer tests' screen snapshot, taken and compared outside the
 * coverage of the fuzz targets. */
#pragma once

#include <string>

#include "pixels.h"

Snapshot snapshot_now(void);
/* "" when the screen equals the snapshot inside the box (corners included) */
std::string screen_box_diff(const Snapshot &want, int x0, int y0, int x1, int y1);
