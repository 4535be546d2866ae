/* PLOT: the scale transforms, the frame mapping from data values to pixel
 * offsets, and the page: frame, every paper's curve with its markers, the
 * active paper's axes and the legend. Leans on gfx.h for drawing, GRAPHOUT
 * for the tick labels and MARKER for the point markers. */
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "gfx.h"
#include "records.h"

static void map_axis(TRANSFORM t, double zmin, double zmax, int size, double *a0, double *a1,
                     double *scale);
static double centred_half(TRANSFORM t, double v, double c, double d);
static void gr_border(void);
static void gr_axes(int16_t orig_x, int16_t nr_int_x, int16_t orig_y, int16_t nr_int_y,
                    TRANSFORM x_transforminv, TRANSFORM y_transforminv, double xmin, double xmax,
                    double ymin, double ymax);
static double tick_value(double from, double to, double part, double whole);
/* a curve point: its scale coordinates and the pixel it lies on, as offsets
 * from the frame's top-left corner */
typedef struct {
    double sx, sy;
    int64_t col, row;
} CPOINT;

/* a pixel as offsets from the frame's top-left corner */
typedef struct {
    int64_t col, row;
} PIXEL;

/* A stretch of consecutive curve points in one pixel column: its column,
 * its first and last points, and those on its highest and lowest rows. */
typedef struct {
    int64_t col, high_row, low_row;
    int32_t first, last, high, low;
} RUN;

/* Where a curve's markers are tried: a curve whose x rises from the last
 * point left of the frame up to the first one beyond its right edge; any
 * other from its first point on. */
typedef enum { MARKS_AHEAD, MARKS_ON, MARKS_DONE } MARKS;

/* A curve as it is drawn: the run open (its column is drawn once the next
 * one begins) and the markers' state. */
typedef struct {
    const FRAMEMAP *map;
    const paperstrc *paper;
    const grstrc *graph;
    bool rises;
    MARKS marks;
    PIXEL last; /* the last marker, or where the markers start */
    bool open;
    RUN run;
} TRACE;

/* one part of a curve's points whose runs a thread finds */
typedef struct {
    bool falls;      /* a point's x lies below the one before it */
    int32_t runs_nb; /* -1: more than PART_RUNS */
} CURVE_PART;

/* pixel offsets in long double, whose range no offset of finite doubles
 * leaves; cut: moved onto the edge of the box around the frame */
typedef struct {
    long double u, v;
    bool cut;
} LPOINT;

/* An exact sum of long doubles, kept as parts that do not overlap, the
 * smallest first: room for crossing_row's sum, of two ends, each a product
 * of two-part factors, each of its four products two parts. */
typedef struct {
    long double part[2 * 4 * 2];
    int n;
} XSUM;

static double scale_coord(TRANSFORM t, double v);
static double pixel_offset(double s, double s0, double scale);
static int trunc_pixel(double v);
static int64_t trunc_offset(double v);
static CPOINT curve_point(const FRAMEMAP *map, double x, double y);
static bool near_frame(const CPOINT *p);
static LPOINT exact_offsets(const FRAMEMAP *map, const CPOINT *p);
static void two_sum(long double a, long double b, long double *s, long double *e);
static void split(long double a, long double *hi, long double *lo);
static void xsum_add(XSUM *x, long double a);
static void xsum_add_product(XSUM *x, long double a, long double b);
static long double xsum_value(const XSUM *x);
static long double crossing_row(const FRAMEMAP *map, const CPOINT *a, const CPOINT *b,
                                long double at);
static LPOINT cut_columns(const FRAMEMAP *map, const CPOINT *p, const CPOINT *q, long double lo,
                          long double hi);
static void cut_rows(LPOINT *p, LPOINT q);
static bool cut_segment(const FRAMEMAP *map, const CPOINT *a, const CPOINT *b, LPOINT *p,
                        LPOINT *q);
static void pixel_of(LPOINT p, const CPOINT *end, int *x, int *y);
static void plot_segment(const FRAMEMAP *map, const CPOINT *a, const CPOINT *b);
static void join_points(const FRAMEMAP *map, const grstrc *graph, int32_t a, int32_t b);
static void run_start(RUN *run, int32_t i, PIXEL at);
static void run_end(const FRAMEMAP *map, const grstrc *graph, const RUN *run);
static inline bool curve_marker(PIXEL p, const paperstrc *paper, PIXEL *last);
static void run_take(RUN *run, int32_t i, int64_t row);
template <class B, class P>
static void walk_points(const FRAMEMAP *map, const grstrc *graph, int32_t from, int32_t to, B begin,
                        P point);
static inline void trace_begin(TRACE *t, int32_t i, const CPOINT *start, const CPOINT *before);
static bool trace_marker(TRACE *t, int32_t i, const CPOINT *p);
static bool marker_possible(const TRACE *t, const RUN *run);
static void trace_found(TRACE *t, const RUN *run);
static void plot_curve(const FRAMEMAP *map, const paperstrc *paper, const grstrc *graph);
static void gr_plot(int16_t thispaper);
static void xcg_colors(void);
static bool legend_fits(int16_t papers_nb, size_t chars, char names[][sizeof grstrc::name]);
static int64_t iabs(int64_t a);

static const double LN10 = 2.302585092994045684;
static const int MARKER_SPACING = 50; /* x distance + |y distance|, pixels */
/* Segments whose ends lie within this many pixels around the frame go to the
 * layer as they are; longer ones are cut to that box first. */
static const int64_t NEAR_MARGIN = 1 << 24;
/* rows up to this give a frame crossing true to 2^-13 pixels in long double */
static const long double ROW_EXACT = 0x1p48L;
/* splits a long double into two halves whose products it holds exactly */
static const long double SPLITTER = (long double)(1ULL << ((LDBL_MANT_DIG + 1) / 2)) + 1;
static const int16_t LABEL_DIGITS = 3;
/* points a thread finds the runs of: fewer are drawn sooner than a busy
 * machine starts one */
static const int32_t CURVE_PART_MIN = 1 << 18;
static const int CURVE_CHUNKS = 2; /* parts a thread, taken in turn */
static const int PART_RUNS = 1024; /* a rising curve has a run a column at most */
static CURVE_PART curve_parts[MAX_THREADS * CURVE_CHUNKS];
static RUN curve_runs[MAX_THREADS * CURVE_CHUNKS][PART_RUNS];
static const int MENU_BAR_ROWS = 25;      /* the menu bars' strip at the bottom */
static const size_t LEGEND_MIN_CHARS = 4; /* "..." and the last character */

double normal(double coord)
{
    return coord;
}

/* asinh keeps full precision near zero and stays finite up to DBL_MAX,
 * where the textbook log form overflows in the square. */
double ash10(double coord)
{
    return std::asinh(coord / 2) / LN10;
}

/* 10^v - 10^-v, written as a sinh so that small values do not cancel out */
double ash10inv(double coord)
{
    return 2 * std::sinh(coord * LN10);
}

void frame_map(const paperstrc *paper, FRAMEMAP *map)
{
    map->x_transform = paper->x_transform;
    map->y_transform = paper->y_transform;
    map_axis(paper->x_transform, paper->xzmin, paper->xzmax, xfmax - xfmin, &map->x0, &map->x1,
             &map->dxz);
    map_axis(paper->y_transform, paper->yzmin, paper->yzmax, yfmax - yfmin, &map->y0, &map->y1,
             &map->dyz);
}

int32_t map_column(const FRAMEMAP *map, double x)
{
    return trunc_pixel(pixel_offset(scale_coord(map->x_transform, x), map->x0, map->dxz));
}

int32_t map_row(const FRAMEMAP *map, double y)
{
    return (yfmax - yfmin) -
           trunc_pixel(pixel_offset(scale_coord(map->y_transform, y), map->y0, map->dyz));
}

/* One axis of the frame mapping. A window of zero extent (all values equal,
 * or too narrow to scale) is widened by a tenth of its value on each side
 * (by 1 around zero) and made symmetric in scale coordinates, so that the
 * curve runs through the middle of the frame and the middle tick reads the
 * value itself. An inverted window (a graph without points) is kept: its
 * scale is negative but finite. The window may reach the largest doubles;
 * an extent beyond them is taken in halves. */
static void map_axis(TRANSFORM t, double zmin, double zmax, int size, double *a0, double *a1,
                     double *scale)
{
    zmin = std::fmin(std::fmax(zmin, -DBL_MAX), DBL_MAX); /* infinities and NaN */
    zmax = std::fmin(std::fmax(zmax, -DBL_MAX), DBL_MAX);
    *a0 = t(zmin);
    *a1 = t(zmax);
    double extent = *a1 - *a0;
    if (extent != 0 && std::isfinite(size / extent)) {
        *scale = std::isfinite(extent) ? size / extent : size / (*a1 / 2 - *a0 / 2) / 2;
        return;
    }

    double v = zmin / 2 + zmax / 2;
    double c = t(v);
    double half = centred_half(t, v, c, std::fabs(v) / 10);
    if (!(half > 0 && std::isfinite(size / (2 * half))))
        half = centred_half(t, v, c, 1); /* zero, or too small to scale */
    *a0 = c - half;
    *a1 = c + half;
    *scale = size / (2 * half);
    /* a value within a tenth of the largest double: the window ends there */
    if (!std::isfinite(*a1))
        *a1 = DBL_MAX, *a0 = DBL_MAX - 2 * half;
    if (!std::isfinite(*a0))
        *a0 = -DBL_MAX, *a1 = -DBL_MAX + 2 * half;
}

/* half the width, in scale coordinates, of the widest window centred on
 * t(v) that stays inside t(v - d) .. t(v + d) */
static double centred_half(TRANSFORM t, double v, double c, double d)
{
    return std::fmin(c - t(v - d), t(v + d) - c);
}

static void gr_border(void)
{
    setviewport(0, 0, getmaxx(), getmaxy(), 0);
    moveto(xfmin, yfmin);
    lineto(xfmin, yfmax);
    lineto(xfmax, yfmax);
    lineto(xfmax, yfmin);
    lineto(xfmin, yfmin);
}

/* The label margins are cleared before new labels go over a page that was
 * not cleared: left of the frame every column up to the frame line, from the
 * top down to the bottom of the lowest y label (labels of up to 10
 * characters fill columns 0 to xfmin - 1); below the frame the rows of the x
 * labels, across the screen. Neither area reaches the frame line or the
 * legend, which starts 20 rows under the frame, and no curve pixel lies in
 * them: lines and marker images are clipped to the frame. */
static void gr_axes(int16_t orig_x, int16_t nr_int_x, int16_t orig_y, int16_t nr_int_y,
                    TRANSFORM x_transforminv, TRANSFORM y_transforminv, double xmin, double xmax,
                    double ymin, double ymax)
{
    int w = xfmax - xfmin, h = yfmax - yfmin;

    setfillstyle(SOLID_FILL, getbkcolor());
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    bar(0, 0, xfmin - 1, yfmax + 7);
    bar(0, yfmax + 10, getmaxx(), yfmax + 17);

    line(xfmin, yfmin + orig_y, xfmax, yfmin + orig_y);
    line(xfmin + orig_x, yfmin, xfmin + orig_x, yfmax);

    for (int i = 0; i <= nr_int_x; i++) {
        double xaxa = (double)w / nr_int_x * i + xfmin;
        int col = trunc_pixel(xaxa);
        line(col, yfmax - 4, col, yfmax);
        double xreal = tick_value(xmin, xmax, xaxa - xfmin, w);
        moveto(trunc_pixel(xaxa - 10), yfmax + 10);
        print_double(x_transforminv(xreal), LABEL_DIGITS);
    }
    for (int i = 0; i <= nr_int_y; i++) {
        double yaxa = (double)h / nr_int_y * i + yfmin;
        int row = trunc_pixel(yaxa);
        line(xfmin, row, xfmin + 4, row);
        double yreal = tick_value(ymax, ymin, yaxa - yfmin, h);
        moveto(0, row);
        print_double(y_transforminv(yreal), LABEL_DIGITS);
    }
}

/* from + (to - from) * part / whole, multiplied first as the labels have
 * always been rounded; divided first only where the product would overflow,
 * and the span taken in halves where it would itself (a window wider than
 * the largest double) */
static double tick_value(double from, double to, double part, double whole)
{
    double span = to - from;
    bool halved = !std::isfinite(span);
    if (halved)
        span = to / 2 - from / 2;
    double v = span * part / whole;
    if (!std::isfinite(v))
        v = span * (part / whole);
    return halved ? from + v + v : from + v;
}

static int64_t iabs(int64_t a)
{
    return a > 0 ? a : -a;
}

/* no point's x lies below the one before it */
int16_t curve_rises(const grstrc *graph)
{
    for (int k = 1; k < graph->points_nb; k++)
        if (graph->x[k] < graph->x[k - 1])
            return 0;
    return 1;
}

/* The scale coordinate of a value; one read as infinity stands at the
 * largest double, so that every offset below is finite. */
static double scale_coord(TRANSFORM t, double v)
{
    double s = t == normal ? v : t(v); /* no call for a linear scale */
    if (s >= -DBL_MAX && s <= DBL_MAX)
        return s;
    return s > 0 ? DBL_MAX : s < 0 ? -DBL_MAX : 0; /* NaN: 0 */
}

/* (s - s0) * scale, formed from halves so that the difference of two finite
 * values cannot overflow; the same double as the plain form otherwise */
static double pixel_offset(double s, double s0, double scale)
{
    return (s / 2 - s0 / 2) * scale * 2;
}

/* a double as a pixel coordinate: truncated toward zero and saturated to
 * +-(1 << 30), so that a point far outside the window still lies on its
 * side of the frame; NaN gives 0 */
static int trunc_pixel(double v)
{
    const double limit = 1 << 30;
    if (std::isnan(v))
        return 0;
    if (v >= limit)
        return 1 << 30;
    if (v <= -limit)
        return -(1 << 30);
    return (int)v;
}

/* truncated toward zero, saturated far beyond any segment end we draw */
static int64_t trunc_offset(double v)
{
    const double limit = 0x1p60;
    if (std::isnan(v))
        return 0;
    return v >= limit ? (int64_t)limit : v <= -limit ? -(int64_t)limit : (int64_t)v;
}

static inline CPOINT curve_point(const FRAMEMAP *map, double x, double y)
{
    CPOINT p;

    p.sx = scale_coord(map->x_transform, x);
    p.sy = scale_coord(map->y_transform, y);
    p.col = trunc_offset(pixel_offset(p.sx, map->x0, map->dxz));
    p.row = (yfmax - yfmin) - trunc_offset(pixel_offset(p.sy, map->y0, map->dyz));
    return p;
}

static bool near_frame(const CPOINT *p)
{
    return p->col >= -NEAR_MARGIN && p->col <= xfmax - xfmin + NEAR_MARGIN &&
           p->row >= -NEAR_MARGIN && p->row <= yfmax - yfmin + NEAR_MARGIN;
}

/* the exact offsets of a curve point */
static LPOINT exact_offsets(const FRAMEMAP *map, const CPOINT *p)
{
    return LPOINT{((long double)p->sx - map->x0) * map->dxz,
                  (yfmax - yfmin) - ((long double)p->sy - map->y0) * map->dyz, false};
}

/* a + b as the rounded sum and its exact error */
static void two_sum(long double a, long double b, long double *s, long double *e)
{
    *s = a + b;
    long double bv = *s - a;
    *e = (a - (*s - bv)) + (b - bv);
}

/* a added to the exact sum x: its parts stay in rising magnitude without
 * overlapping, so each part is one rounding error of the next */
static void xsum_add(XSUM *x, long double a)
{
    int k = 0;
    for (int i = 0; i < x->n; i++) {
        long double e;
        two_sum(a, x->part[i], &a, &e);
        if (e != 0)
            x->part[k++] = e;
    }
    if (a != 0)
        x->part[k++] = a;
    x->n = k;
}

/* a as a high and a low half of its digits (Veltkamp) */
static void split(long double a, long double *hi, long double *lo)
{
    long double c = SPLITTER * a;
    *hi = c - (c - a);
    *lo = a - *hi;
}

/* a * b added exactly: the product and its rounding error, found from the
 * halves' products (Dekker) */
static void xsum_add_product(XSUM *x, long double a, long double b)
{
    long double p = a * b, ah, al, bh, bl;
    split(a, &ah, &al);
    split(b, &bh, &bl);
    xsum_add(x, ((ah * bh - p) + ah * bl + al * bh) + al * bl);
    xsum_add(x, p);
}

/* the sum rounded, the smaller parts first */
static long double xsum_value(const XSUM *x)
{
    long double v = 0;
    for (int i = 0; i < x->n; i++)
        v += x->part[i];
    return v;
}

/* The row where the line through a and b meets the scale coordinate x = at,
 * which lies between theirs: (row_a (bx - at) + row_b (at - ax)) / (bx - ax).
 * Rounded as it stands it is off by about 2^-62 of the larger row: true to a
 * fraction of a pixel while both rows are below ROW_EXACT. Otherwise the rows' parts in scale
 * units, y - y0, are weighted and summed exactly, so that the sum keeps the few pixels it comes to
 * however far off both ends lie, and only the division rounds it. */
static long double crossing_row(const FRAMEMAP *map, const CPOINT *a, const CPOINT *b,
                                long double at)
{
    long double wa[2], wb[2], d, e;
    two_sum(b->sx, -at, &wa[0], &wa[1]);
    two_sum(at, -a->sx, &wb[0], &wb[1]);
    two_sum(b->sx, -a->sx, &d, &e);
    long double ra = exact_offsets(map, a).v, rb = exact_offsets(map, b).v;
    if (fabsl(ra) + fabsl(rb) < ROW_EXACT)
        return (ra * (wa[0] + wa[1]) + rb * (wb[0] + wb[1])) / (d + e);

    XSUM num = {{}, 0};
    long double ya[2], yb[2];
    two_sum(a->sy, -map->y0, &ya[0], &ya[1]);
    two_sum(b->sy, -map->y0, &yb[0], &yb[1]);
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++) {
            xsum_add_product(&num, ya[i], wa[j]);
            xsum_add_product(&num, yb[i], wb[j]);
        }
    return (yfmax - yfmin) - xsum_value(&num) / (d + e) * map->dyz;
}

/* End p of a segment towards q, cut to the columns lo .. hi of the box
 * around the frame (scale coordinates) where it lies beyond them. */
static LPOINT cut_columns(const FRAMEMAP *map, const CPOINT *p, const CPOINT *q, long double lo,
                          long double hi)
{
    if (p->sx >= lo && p->sx <= hi)
        return exact_offsets(map, p);
    long double at = p->sx < lo ? lo : hi;
    return LPOINT{(at - map->x0) * map->dxz, crossing_row(map, p, q, at), true};
}

/* End p towards q, both within the box's columns, cut to its rows: the
 * stretch is no wider than the box, so the column found is as exact as
 * the rows are, however far off they lie. */
static void cut_rows(LPOINT *p, LPOINT q)
{
    const long double top = -NEAR_MARGIN, bottom = yfmax - yfmin + NEAR_MARGIN;
    if (p->v >= top && p->v <= bottom)
        return;
    long double edge = p->v < top ? top : bottom;
    p->u += (edge - p->v) / (q.v - p->v) * (q.u - p->u);
    p->v = edge;
    p->cut = true;
}

/* The part of a - b inside the box around the frame, false if none: first
 * cut to the box's columns where the ends are exact, then to its rows. */
static bool cut_segment(const FRAMEMAP *map, const CPOINT *a, const CPOINT *b, LPOINT *p, LPOINT *q)
{
    long double lo = map->x0 + (long double)-NEAR_MARGIN / map->dxz;
    long double hi = map->x0 + (long double)(xfmax - xfmin + NEAR_MARGIN) / map->dxz;
    if (lo > hi)
        std::swap(lo, hi); /* an inverted window */
    if ((a->sx < lo && b->sx < lo) || (a->sx > hi && b->sx > hi))
        return false;
    *p = cut_columns(map, a, b, lo, hi);
    *q = cut_columns(map, b, a, lo, hi);
    const long double top = -NEAR_MARGIN, bottom = yfmax - yfmin + NEAR_MARGIN;
    if ((p->v < top && q->v < top) || (p->v > bottom && q->v > bottom))
        return false;
    cut_rows(p, *q);
    cut_rows(q, *p);
    return true;
}

/* an end of a cut segment as a pixel: the curve point's own where the cut
 * left it in place, so that the segments of a curve meet */
static void pixel_of(LPOINT p, const CPOINT *end, int *x, int *y)
{
    *x = p.cut ? (int)truncl(p.u) : (int)end->col;
    *y = p.cut ? (int)truncl(p.v) : (int)end->row;
}

/* One segment of a curve, in the frame's viewport. Ends both beyond one side
 * of the frame show nothing; ends in one pixel column join along it. Other
 * ends near the frame go to the layer as they are, whose lines are exact; a
 * segment reaching further is cut first, so that it crosses the frame where
 * the true line does. */
static void plot_segment(const FRAMEMAP *map, const CPOINT *a, const CPOINT *b)
{
    const int64_t w = xfmax - xfmin, h = yfmax - yfmin;
    if ((a->col < 0 && b->col < 0) || (a->col > w && b->col > w) || (a->row < 0 && b->row < 0) ||
        (a->row > h && b->row > h))
        return;
    if (a->col == b->col) {
        moveto((int)a->col, (int)std::clamp<int64_t>(a->row, -1, h + 1));
        lineto((int)b->col, (int)std::clamp<int64_t>(b->row, -1, h + 1));
        return;
    }
    if (near_frame(a) && near_frame(b)) {
        moveto((int)a->col, (int)a->row);
        lineto((int)b->col, (int)b->row);
        return;
    }
    LPOINT p, q;
    if (!cut_segment(map, a, b, &p, &q))
        return;
    int x0, y0, x1, y1;
    pixel_of(p, a, &x0, &y0);
    pixel_of(q, b, &x1, &y1);
    moveto(x0, y0);
    lineto(x1, y1);
}

void curve_segment(const FRAMEMAP *map, double xa, double ya, double xb, double yb)
{
    CPOINT a = curve_point(map, xa, ya), b = curve_point(map, xb, yb);
    plot_segment(map, &a, &b);
}

/* the segment from point a of a graph to point b */
static void join_points(const FRAMEMAP *map, const grstrc *graph, int32_t a, int32_t b)
{
    CPOINT p = curve_point(map, graph->x[a], graph->y[a]);
    CPOINT q = curve_point(map, graph->x[b], graph->y[b]);
    plot_segment(map, &p, &q);
}

static void run_start(RUN *run, int32_t i, PIXEL at)
{
    run->col = at.col;
    run->high_row = run->low_row = at.row;
    run->first = run->last = run->high = run->low = i;
}

/* the segments of a run, all in its column: together they cover it from the
 * highest row to the lowest */
static void run_end(const FRAMEMAP *map, const grstrc *graph, const RUN *run)
{
    if (run->last != run->first)
        join_points(map, graph, run->high, run->low);
}

/* A marker goes on a point inside the frame that lies more than
 * MARKER_SPACING from the last one (horizontal distance plus vertical). For
 * a curve whose x rises the horizontal distance is never negative; one that
 * runs back counts it as a magnitude too. */
static inline bool curve_marker(PIXEL p, const paperstrc *paper, PIXEL *last)
{
    int64_t w = xfmax - xfmin, h = yfmax - yfmin;
    if (!(iabs(p.col - last->col) + iabs(last->row - p.row) > MARKER_SPACING && p.col >= 0 &&
          p.col <= w && p.row > 0 && p.row < h &&
          print_marker((int16_t)p.col, (int16_t)p.row, paper->marker)))
        return false;
    *last = p;
    return true;
}

/* point i, at row, joins the run of its column */
static inline void run_take(RUN *run, int32_t i, int64_t row)
{
    run->last = i;
    if (row < run->high_row)
        run->high_row = row, run->high = i;
    if (row > run->low_row)
        run->low_row = row, run->low = i;
}

/* The points from..to - 1 in order: begin(i, p, before) where a run begins
 * (before the point in front of it, null for point 0; at from, whatever
 * column the run before it had), then point(i, p) for each. */
template <class B, class P>
static void walk_points(const FRAMEMAP *map, const grstrc *graph, int32_t from, int32_t to, B begin,
                        P point)
{
    CPOINT before = from > 0 ? curve_point(map, graph->x[from - 1], graph->y[from - 1]) : CPOINT{};
    for (int32_t i = from; i < to; i++) {
        const CPOINT p = curve_point(map, graph->x[i], graph->y[i]);
        if (i == from || p.col != before.col)
            begin(i, &p, i > 0 ? &before : nullptr);
        point(i, &p);
        before = p;
    }
}

/* A run begins at point i, start, after the point before (none for the
 * first point): the run before it ends and its column is drawn, then the
 * segment into the new one (a dot for the first point). A part's first run
 * in the column of the run before it goes on with that run. */
static inline void trace_begin(TRACE *t, int32_t i, const CPOINT *start, const CPOINT *before)
{
    if (t->open && start->col == t->run.col)
        return;
    if (before == nullptr) {
        t->last = {start->col, start->row}; /* the markers are counted from the first point */
        plot_segment(t->map, start, start);
    } else {
        run_end(t->map, t->graph, &t->run);
        plot_segment(t->map, before, start);
    }
    run_start(&t->run, i, {start->col, start->row});
    t->open = true;
    if (t->marks == MARKS_AHEAD && start->col >= 0) {
        t->marks = MARKS_ON;
        t->last = before != nullptr ? PIXEL{before->col, before->row} : t->last;
    }
    if (t->marks == MARKS_ON && t->rises && start->col > xfmax - xfmin)
        t->marks = MARKS_DONE;
}

/* point i's marker, where the markers are on */
static inline bool trace_marker(TRACE *t, int32_t i, const CPOINT *p)
{
    const paperstrc *paper = t->paper;
    const double y = t->graph->y[i];
    return t->marks == MARKS_ON && !(t->rises && (y > paper->yzmax || y < paper->yzmin)) &&
           curve_marker({p->col, p->row}, paper, &t->last);
}

/* whether a point of the run might still get a marker: inside the frame,
 * and more than MARKER_SPACING from the last one at one of its rows */
static bool marker_possible(const TRACE *t, const RUN *run)
{
    const int64_t w = xfmax - xfmin, h = yfmax - yfmin;
    if (t->marks != MARKS_ON || run->col < 0 || run->col > w || run->low_row <= 0 ||
        run->high_row >= h)
        return false;
    return iabs(run->col - t->last.col) +
               std::max(iabs(t->last.row - run->high_row), iabs(t->last.row - run->low_row)) >
           MARKER_SPACING;
}

/* A run a part found, drawn as the points would have been one by one: its
 * begin, its points joined to the run, and its markers, for which only
 * the points of a run that may still get one are visited. */
static void trace_found(TRACE *t, const RUN *run)
{
    const grstrc *graph = t->graph;
    const int32_t i = run->first;
    const CPOINT start = curve_point(t->map, graph->x[i], graph->y[i]);
    if (i > 0) {
        const CPOINT before = curve_point(t->map, graph->x[i - 1], graph->y[i - 1]);
        trace_begin(t, i, &start, &before);
    } else {
        trace_begin(t, i, &start, nullptr);
    }
    run_take(&t->run, run->high, run->high_row);
    run_take(&t->run, run->low, run->low_row);
    t->run.last = run->last;
    bool possible = marker_possible(t, run); /* changes only with the last marker */
    for (int32_t k = i; k <= run->last && possible; k++) {
        const CPOINT p = k == i ? start : curve_point(t->map, graph->x[k], graph->y[k]);
        if (trace_marker(t, k, &p))
            possible = marker_possible(t, run);
    }
}

/* A curve is the polyline through its points, from a dot on the first one:
 * the pixels plot_segment lights for each segment, and no others. Points in
 * one pixel column one after the other join only along it, so each such run
 * is drawn as one line (run_end) and the segments into and out of it as
 * they are: the same pixels, in a few lines a column, however many points
 * the file holds.
 * A curve of many points has its runs found in parts side by side, each
 * part's runs kept in a table of its own (a part of more runs than the
 * table holds is walked again as it is drawn), and then drawn in order on
 * this thread.
 * Markers: on a curve whose x rises, from the last point left of the frame
 * up to the first one beyond its right edge, and none on a point above or
 * below the window; on any other curve (a phase portrait, falling x), from
 * the first point on. */
static void plot_curve(const FRAMEMAP *map, const paperstrc *paper, const grstrc *graph)
{
    const int32_t n = graph->points_nb;
    const int threads =
        n < 2 * CURVE_PART_MIN
            ? 1
            : (int)std::clamp<int64_t>(std::min<int64_t>(n / CURVE_PART_MIN, usable_processors()),
                                       1, MAX_THREADS);
    const int nparts = threads > 1 ? threads * CURVE_CHUNKS : 1;
    auto part_from = [&](int k) { return (int32_t)((int64_t)n * k / nparts); };
    TRACE t = {};
    t.map = map;
    t.paper = paper;
    t.graph = graph;

    if (nparts == 1) {
        t.rises = curve_rises(graph);
    } else {
        on_threads(threads, nparts, [&](int, int k) {
            CURVE_PART *part = &curve_parts[k];
            const int32_t from = part_from(k), to = part_from(k + 1);
            part->falls = false;
            for (int32_t i = std::max(from, 1); i < to && !part->falls; i++)
                part->falls = graph->x[i] < graph->x[i - 1];
            RUN *runs = curve_runs[k];
            int32_t nb = -1;
            walk_points(
                map, graph, from, to,
                [&](int32_t i, const CPOINT *p, const CPOINT *) {
                    if (++nb < PART_RUNS)
                        run_start(&runs[nb], i, {p->col, p->row});
                },
                [&](int32_t i, const CPOINT *p) {
                    if (nb < PART_RUNS)
                        run_take(&runs[nb], i, p->row);
                });
            part->runs_nb = nb < PART_RUNS ? nb + 1 : -1;
        });
        t.rises = true;
        for (int k = 0; k < nparts; k++)
            t.rises = t.rises && !curve_parts[k].falls;
    }
    t.marks = t.rises ? MARKS_AHEAD : MARKS_ON;
    for (int k = 0; k < nparts; k++) {
        if (nparts > 1 && curve_parts[k].runs_nb >= 0) {
            for (int32_t r = 0; r < curve_parts[k].runs_nb; r++)
                trace_found(&t, &curve_runs[k][r]);
            continue;
        }
        walk_points(
            map, graph, part_from(k), part_from(k + 1),
            [&](int32_t i, const CPOINT *p, const CPOINT *before) {
                trace_begin(&t, i, p, before);
            },
            [&](int32_t i, const CPOINT *p) {
                run_take(&t.run, i, p->row);
                trace_marker(&t, i, p);
            });
    }
    run_end(map, graph, &t.run);
}

static void gr_plot(int16_t thispaper)
{
    struct viewporttype sview;
    const paperstrc *paper = &papers[thispaper];
    const grstrc *graph = &graphs[paper->on_screen];
    FRAMEMAP map;

    getviewsettings(&sview);
    frame_map(paper, &map);
    if (paper->show_axe)
        gr_axes(paper->axe_x, paper->nr_int_x, paper->axe_y, paper->nr_int_y, paper->x_transforminv,
                paper->y_transforminv, map.x0, map.x1, map.y0, map.y1);
    if (regen_flag == 0 || graph->points_nb <= 0)
        return;

    setviewport(xfmin, yfmin, xfmax, yfmax, 1);
    plot_curve(&map, paper, graph);
    setviewport(sview.left, sview.top, sview.right, sview.bottom, sview.clip);
}
/* The layer's background colour is only the colour that clears and empty
 * fills use, so between two swaps the legend entry is drawn inverted and
 * nothing else on the screen changes. */
static void xcg_colors(void)
{
    int sc = getcolor();
    int sbkc = getbkcolor();

    setcolor(sbkc);
    setbkcolor(sc);
}

/* Lays the legend out with every name cut to at most chars characters (its
 * end kept, or where it differs from another) into names[]; says whether each entry's box lies on
 * the screen and above the menu bar. */
static bool legend_fits(int16_t papers_nb, size_t chars, char names[][sizeof grstrc::name])
{
    int nx = xfmin, ny = yfmax + 22;
    bool fits = true;

    const char *full[MAXGRAPHS];
    for (int i = 0; i < papers_nb; i++)
        full[i] = graphs[papers[i].on_screen].name;
    for (int i = 0; i < papers_nb; i++) {
        copy_name(names[i], chars + 1, full[i], full, papers_nb);
        int right = nx + textwidth(names[i]) + 8;
        if (right > getmaxx() || ny + 12 >= getmaxy() - MENU_BAR_ROWS)
            fits = false;
        nx = right + 14;
        if (nx > xfmax - textwidth("filename.ext")) {
            nx = xfmin;
            ny += 10;
        }
    }
    return fits;
}

/* Names are cut (keeping their end) just as far as needed for every entry to
 * show whole: a third row would lie under the menu bar. */
void graph_names(int16_t papers_nb, int16_t actpaper)
{
    int nx = xfmin, ny = yfmax + 22;
    char names[MAXGRAPHS][sizeof grstrc::name];
    size_t chars = sizeof grstrc::name - 1;

    while (!legend_fits(papers_nb, chars, names) && chars > LEGEND_MIN_CHARS)
        chars--;
    for (int i = 0; i < papers_nb; i++) {
        const char *name = names[i];
        if (i == actpaper)
            xcg_colors();
        setfillstyle(SOLID_FILL, getbkcolor());
        bar(nx - 6, ny - 2, nx + textwidth(name) + 8, ny + 12);
        marker_draw(nx, ny + 3, papers[i].marker - 1);
        moveto(nx + 8, ny);
        outtext(name);
        if (i == actpaper)
            xcg_colors();
        nx = getx() + 14;
        if (nx > xfmax - textwidth("filename.ext")) {
            nx = xfmin;
            ny += 10;
        }
    }
}

void gr_doit(int16_t papers_nb, int16_t actpaper)
{
    gr_border();
    if (papers_nb == 0)
        return;
    for (int16_t i = 0; i < papers_nb; i++)
        gr_plot(i);
    graph_names(papers_nb, actpaper);
    regen_flag = 1;
}
