/* Fresh state for a test or a fuzz run of the viewer: the graphics screen
 * started with its defaults, and the shared tables as a new process has
 * them. No test framework here, so the fuzz targets use it too. */
#pragma once

#include <cstring>

#include "gfx.h"
#include "headless.h"
#include "records.h"

/* graphresult() of the start, grOk when the screen is ready */
inline int start_screen(void)
{
    int gd = DETECT, gm = 0;
    registerbgidriver(EGAVGA_driver);
    initgraph(&gd, &gm, "");
    return graphresult();
}

/* the tables zeroed and bound to their buffers; no keys, no pauses, no
 * watch and no note */
inline void viewer_reset(void)
{
    memset(graphs, 0, sizeof graphs);
    memset(papers, 0, sizeof papers);
    actpaper = 0;
    regen_flag = 1;
    init_data();
    headless_clear_keys();
    headless_clear_delays();
    watch_stop();
    menu_note("");
}
