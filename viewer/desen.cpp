/* DESEN: graphics start-up, the main loop with paper switching, and the
 * axis settings dialog. Leans on PLOT to draw pages, MARKER for the marker
 * bookkeeping, MENU for the hot keys and MINIWIN/GRAPHIN for the dialog. */
#include <cstdio>
#include <cstdlib>

#include "curbo.h"
#include "gfx.h"

int16_t xfmin, xfmax, yfmin, yfmax;

void gr_init(void)
{
    int gdriver = DETECT, gmode = 0;

    detectgraph(&gdriver, &gmode);
    if (registerbgidriver(EGAVGA_driver) < 0)
        exit(1);
    initgraph(&gdriver, &gmode, "");
    int err = graphresult();
    if (err != grOk) {
        printf("%s", grapherrormsg(err));
        exit(1);
    }
    xfmin = 80;
    xfmax = getmaxx() - 26;
    yfmin = 10;
    yfmax = getmaxy() - 70;
    setfillstyle(EMPTY_FILL, 0);
}

void gr_clear(void)
{
    cleardevice();
    markers_clear();
}
