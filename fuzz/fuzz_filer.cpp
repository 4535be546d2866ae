/* fileR on any bytes: it returns 0 or -1, keeps at most 400 points, and the
 * record it leaves agrees with the points it read; a failed read leaves the
 * count and the extremes alone. And the threaded reader, cut into a number
 * of parts the bytes choose, ends as the plain reader with the same points,
 * extremes and end. */
#include "fuzz.h"

#include <fcntl.h>

/* parts 0: the plain reader */
static enum read_end read_with(const std::string &path, int16_t parts, size_t size, POINTS *rows,
                               SCAN *scan)
{
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        fuzz_fail("cannot open %s", path.c_str());
    *scan = {};
    enum read_end end =
        parts == 0 ? plain_read(fd, rows, scan) : fast_read(fd, (off_t)size, parts, rows, scan);
    close(fd);
    return end;
}

static void compare_readers(const std::string &path, size_t size)
{
    POINTS plain_rows = {}, fast_rows = {};
    SCAN plain, fast;
    const int16_t parts = (int16_t)(1 + size % FAST_PARTS);
    const enum read_end a = read_with(path, 0, size, &plain_rows, &plain);
    const enum read_end b = read_with(path, parts, size, &fast_rows, &fast);
    if (a != b)
        fuzz_fail("the plain reader ends with %d, the one of %d parts with %d", a, parts, b);
    if (a == READ_OK) {
        if (plain.nb != fast.nb || plain.end != fast.end || plain.more != fast.more)
            fuzz_fail("%d points to %d, end %lld to %lld, more %d to %d", plain.nb, fast.nb,
                      (long long)plain.end, (long long)fast.end, plain.more, fast.more);
        if (plain.nb > 0 && (plain.xmin != fast.xmin || plain.xmax != fast.xmax ||
                             plain.ymin != fast.ymin || plain.ymax != fast.ymax))
            fuzz_fail("the extremes differ in %d parts", parts);
        for (int k = 0; k < plain.nb; k++)
            if (memcmp(&plain_rows.x[k], &fast_rows.x[k], sizeof(double)) != 0 ||
                memcmp(&plain_rows.y[k], &fast_rows.y[k], sizeof(double)) != 0)
                fuzz_fail("point %d differs in %d parts", k, parts);
    }
    rows_resize(&plain_rows, 0);
    rows_resize(&fast_rows, 0);
}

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

    compare_readers(path, size);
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

    /* the extremes start from the first point, without one at the start values */
    double xmin = EMPTY_GRAPH_MIN, xmax = EMPTY_GRAPH_MAX, ymin = EMPTY_GRAPH_MIN,
           ymax = EMPTY_GRAPH_MAX;
    if (g->points_nb > 0) {
        xmin = xmax = g->x[0];
        ymin = ymax = g->y[0];
    }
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
