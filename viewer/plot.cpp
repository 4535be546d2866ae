/* PLOT: the scale transforms, the frame mapping from data values to pixel
 * offsets, and the page: frame, every paper's curve with its markers, the
 * active paper's axes and the legend. Leans on gfx.h for drawing, GRAPHOUT
 * for the tick labels and MARKER for the point markers. */
#include <cfloat>
#include <cmath>

#include "curbo.h"
#include "gfx.h"

static void map_axis(TRANSFORM t, double zmin, double zmax, int size, double *a0, double *a1,
                     double *scale);
static double centred_half(TRANSFORM t, double v, double c, double d);
static void gr_border(void);
static void gr_axes(int16_t orig_x, int16_t nr_int_x, int16_t orig_y, int16_t nr_int_y,
                    TRANSFORM x_transforminv, TRANSFORM y_transforminv, double xmin, double xmax,
                    double ymin, double ymax);
static double tick_offset(double span, double part, double whole);
static void gr_plot(int16_t thispaper);
static void xcg_colors(void);
static bool legend_fits(int16_t papers_nb, size_t chars, char names[][sizeof grstrc::name]);
static int64_t iabs(int64_t a);

/* Window ends are kept within half the double range, so that the extent, the
 * scale and every tick value stay finite. */
static const double WINDOW_LIMIT = DBL_MAX / 2;
static const double LN10 = 2.302585092994045684;
static const int MARKER_SPACING = 50; /* x distance + |y distance|, pixels */
static const int16_t LABEL_DIGITS = 3;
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
    return trunc_pixel((map->x_transform(x) - map->x0) * map->dxz);
}

int32_t map_row(const FRAMEMAP *map, double y)
{
    return (yfmax - yfmin) - trunc_pixel((map->y_transform(y) - map->y0) * map->dyz);
}

/* One axis of the frame mapping. A window of zero extent (all values equal,
 * or too narrow to scale) is widened by a tenth of its value on each side
 * (by 1 around zero) and made symmetric in scale coordinates, so that the
 * curve runs through the middle of the frame and the middle tick reads the
 * value itself. An inverted window (a graph without points) is kept: its
 * scale is negative but finite. */
static void map_axis(TRANSFORM t, double zmin, double zmax, int size, double *a0, double *a1,
                     double *scale)
{
    zmin = std::fmin(std::fmax(zmin, -WINDOW_LIMIT), WINDOW_LIMIT); /* NaN too */
    zmax = std::fmin(std::fmax(zmax, -WINDOW_LIMIT), WINDOW_LIMIT);
    *a0 = t(zmin);
    *a1 = t(zmax);
    double extent = *a1 - *a0;
    if (extent != 0 && std::isfinite(size / extent)) {
        *scale = size / extent;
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
        double xreal = xmin + tick_offset(xmax - xmin, xaxa - xfmin, w);
        moveto(trunc_pixel(xaxa - 10), yfmax + 10);
        print_double(x_transforminv(xreal), LABEL_DIGITS);
    }
    for (int i = 0; i <= nr_int_y; i++) {
        double yaxa = (double)h / nr_int_y * i + yfmin;
        int row = trunc_pixel(yaxa);
        line(xfmin, row, xfmin + 4, row);
        double yreal = ymax - tick_offset(ymax - ymin, yaxa - yfmin, h);
        moveto(0, row);
        print_double(y_transforminv(yreal), LABEL_DIGITS);
    }
}

/* span * part / whole, multiplied first as the labels have always been
 * rounded; divided first only where the product would overflow */
static double tick_offset(double span, double part, double whole)
{
    double v = span * part / whole;
    return std::isfinite(v) ? v : span * (part / whole);
}

static int64_t iabs(int64_t a)
{
    return a > 0 ? a : -a;
}

/* Offsets are 32-bit and saturate far outside the frame; the layer clips
 * the lines, so a strongly zoomed window draws its true picture. The marker
 * distance is summed in 64 bits, where saturated offsets cannot overflow. */
static void gr_plot(int16_t thispaper)
{
    struct viewporttype sview;
    const paperstrc *paper = &papers[thispaper];
    const grstrc *graph = &graphs[paper->on_screen];
    const double *x = graph->x, *y = graph->y;
    int n = graph->points_nb;
    int32_t h = yfmax - yfmin, w = xfmax - xfmin;
    FRAMEMAP map;

    getviewsettings(&sview);
    frame_map(paper, &map);
    if (paper->show_axe)
        gr_axes(paper->axe_x, paper->nr_int_x, paper->axe_y, paper->nr_int_y, paper->x_transforminv,
                paper->y_transforminv, map.x0, map.x1, map.y0, map.y1);
    if (regen_flag == 0 || n <= 0)
        return;

    setviewport(xfmin, yfmin, xfmax, yfmax, 1);
    int i = 0;
    while (i < n && map_column(&map, x[i]) < 0)
        i++;
    if (i > 0)
        i--;
    int32_t lastx = map_column(&map, x[i]);
    int32_t lasty = map_row(&map, y[i]);
    moveto(lastx, lasty);

    for (; i < n; i++) {
        int32_t xst = map_column(&map, x[i]);
        if (xst > w)
            break;
        int32_t yst = map_row(&map, y[i]);
        if (y[i] > paper->yzmax)
            yst = -1;
        if (y[i] < paper->yzmin)
            yst = h + 1;
        lineto(xst, yst);
        /* only points inside the frame get a marker: a curve stepping back
         * left of the frame has no spot there */
        if ((int64_t)xst - lastx + iabs((int64_t)lasty - yst) > MARKER_SPACING && xst >= 0 &&
            yst > 0 && yst < h && print_marker(xst, yst, paper->marker)) {
            lastx = xst;
            lasty = yst;
        }
    }
    int k = i < n ? i : n - 1;
    lineto(map_column(&map, x[k]), map_row(&map, y[k]));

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
 * end kept) into names[]; says whether each entry's box lies on the screen
 * and above the menu bar. */
static bool legend_fits(int16_t papers_nb, size_t chars, char names[][sizeof grstrc::name])
{
    int nx = xfmin, ny = yfmax + 22;
    bool fits = true;

    for (int i = 0; i < papers_nb; i++) {
        copy_name(names[i], chars + 1, graphs[papers[i].on_screen].name);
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
