/* fileR on any bytes: it returns 0 or -1, keeps at most 400 points, and the
 * record it leaves agrees with the points it read; a failed read leaves the
 * count and the extremes alone. */
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool bound = (init_data(), true);
    (void)bound;
    std::string path = scratch_file("data.dat", data, size);

    grstrc *g = &graphs[0];
    const int16_t kept_nb = 7; /* a state no read leaves */
    g->points_nb = kept_nb;
    g->xmin = g->ymin = -3.0;
    g->xmax = g->ymax = 3.0;

    int result = fileR(0, path.c_str());
    if (result == -1) {
        if (g->points_nb != kept_nb || g->xmin != -3.0 || g->xmax != 3.0 || g->ymin != -3.0 ||
            g->ymax != 3.0)
            fuzz_fail("a failed read changed the record: %d points", g->points_nb);
        return 0;
    }
    if (result != 0)
        fuzz_fail("fileR returned %d", result);
    if (g->points_nb < 0 || g->points_nb > MAXPOINTS)
        fuzz_fail("points_nb is %d", g->points_nb);

    double xmin = EMPTY_GRAPH_MIN, xmax = EMPTY_GRAPH_MAX, ymin = EMPTY_GRAPH_MIN,
           ymax = EMPTY_GRAPH_MAX;
    for (int k = 0; k < g->points_nb; k++) {
        if (g->x[k] != g->x[k] || g->y[k] != g->y[k])
            fuzz_fail("point %d is not a number", k);
        xmin = g->x[k] < xmin ? g->x[k] : xmin;
        xmax = g->x[k] > xmax ? g->x[k] : xmax;
        ymin = g->y[k] < ymin ? g->y[k] : ymin;
        ymax = g->y[k] > ymax ? g->y[k] : ymax;
    }
    if (g->xmin != xmin || g->xmax != xmax || g->ymin != ymin || g->ymax != ymax)
        fuzz_fail("extremes %g..%g, %g..%g; the points give %g..%g, %g..%g", g->xmin, g->xmax,
                  g->ymin, g->ymax, xmin, xmax, ymin, ymax);
    return 0;
}
