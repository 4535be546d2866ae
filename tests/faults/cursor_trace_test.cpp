// The data cursor on a curve that starts below a zoomed frame: the start
// point's horizontal line runs under the frame, through the value window.
// Once the cursor has ended and the main loop has drawn the page again
// without the curves, nothing of the cross-hair may be left on the screen.
#include "pixels.h"
#include "viewer_fixture.h"

namespace
{

class CursorTrace : public ViewerTest
{
};

TEST_F(CursorTrace, AStartPointBelowTheFrameLeavesNoTrace)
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
        const Snapshot before;

        push_keys({KEY_ESC});
        EXPECT_EQ(gr_cursor(), 0);
        gr_doit(1, 0); // the main loop's pass with regen_flag 0
        // the main loop draws its menu bar anew; all above it must match
        EXPECT_EQ(box_diff(before, 0, 0, getmaxx(), getmaxy() - 26), "")
            << "first point at y = " << start;
    }
}

} // namespace
