// The data cursor on a curve that starts below a zoomed frame: the start
// point's horizontal line runs under the frame, through the value window.
// Once the cursor has ended and the main loop has drawn the page again
// without the curves, nothing of the cross-hair may be left on the screen.
#include "viewer_fixture.h"

namespace {

class CursorTrace : public ViewerTest {};

// Disabled until the cursor leaves no trace: today the line's piece under
// the value window is put back with the window's saved screen.
TEST_F(CursorTrace, DISABLED_AStartPointBelowTheFrameLeavesNoTrace)
{
    markers_init();
    // with y zoomed to 0..10 a unit is 39.9 rows: these land 12 to 32 rows
    // under the frame's bottom edge, the value window's rows
    for (double start : {-0.3, -0.5, -0.65, -0.8}) {
        load(0, {{0, start}, {1, 5}, {2, 8}});
        start_papers(1);
        papers[0].yzmin = 0; // as the y dialog sets a zoomed range
        papers[0].yzmax = 10;
        gr_clear();
        gr_doit(1, 0);
        const Screen before = screen_now();

        push_keys({KEY_ESC});
        EXPECT_EQ(gr_cursor(), 0);
        gr_doit(1, 0); // the main loop's pass with regen_flag 0
        // the main loop draws its menu bar anew; all above it must match
        EXPECT_EQ(screen_diff(before, screen_now(), 0, getmaxy() - 26), "")
            << "first point at y = " << start;
    }
}

} // namespace
