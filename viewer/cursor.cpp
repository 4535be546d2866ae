/* CURSOR: the data cursor, a dotted cross-hair that walks along the active
 * paper's curve, with the point's exact values in a window under the frame.
 * It only reads the records, and erases everything it draws: the cross-hair
 * is drawn with exclusive-or, the value window restores the screen under it.
 * Leans on PLOT's frame mapping, MINIWIN and MENU.
 * PgDn and PgUp cross a pixel column at a time, so that a curve of millions
 * of points is walked over in a few hundred keys.
 * LIMITS: values with 11 significant digits; on a curve whose x rises the
 * cursor stops before a point above or below the frame, even where points
 * further on are inside again. */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx.h"
#include "records.h"

static int16_t thisgraph;
static const double *x;
static const double *y;
static int32_t points_nb;
static int32_t ndx;
static FRAMEMAP map;  /* the active paper's transforms, zoom window and scales */
static int16_t rises; /* the curve's x values rise: PLOT draws it cut short */
static int32_t xst, yst;
static int16_t del_flag = 1;
static WIN *win;
static int16_t xmenu, ymenu;
static char xbuffer[24] = "x=";
static char ybuffer[24] = "y=";
static const char *cursor_lines[] = {xbuffer, ybuffer, nullptr};
static_assert(sizeof cursor_lines / sizeof cursor_lines[0] == 3);

static int16_t cursor_rigth(void);
static int16_t cursor_left(void);
static int16_t fast_rigth(void);
static int16_t fast_left(void);
static int16_t next_column(void);
static int16_t previous_column(void);

/* the bar names the keys of one and of five points; PgDn and PgUp are the
 * documented extra */
static ITEM _items[] = {
    {KEY_LEFT, cursor_left},
    {KEY_RIGHT, cursor_rigth},
    {KEY_CTRL_LEFT, fast_left},
    {KEY_CTRL_RIGHT, fast_rigth},
    {KEY_PGDN, next_column},
    {KEY_PGUP, previous_column},
    {-1, nullptr},
};
static_assert(sizeof _items / sizeof _items[0] == 7);

static MENU _menu = {
    {"   Deplasare <- ->    Deplasare rapida  <CTRL> <- ->    End  <ESC>", "  "},
    _items,
    25,
};

#define FAST_STEPS 5
#define VALUE_CHARS 16 /* "%.10e" of a positive value with a two-digit exponent */

static void cursor_init(void);
static void cursor_draw(void);
static void cursor_value(void);
static void cursor_close(void);
static int32_t column(int32_t i);
static int32_t row(int32_t i);
static bool in_frame(int32_t i);
static int32_t next_in_frame(int32_t from, int step);
static int32_t step_from(int32_t i, int step);
static int16_t value_chars(void);
static int value_length(double v);
static int format_value(char *text, size_t size, double v);

int16_t gr_cursor(void)
{
    /* no point to stand on: leave the picture as it is */
    if (graphs[papers[actpaper].on_screen].points_nb == 0) {
        regen_flag = 0;
        return 0;
    }
    cursor_init();
    menu_show(&_menu);
    do {
        cursor_draw();
        cursor_value();
    } while (keyboard(&_menu) == 1);
    cursor_close();
    regen_flag = 0;
    return 0;
}

static int32_t column(int32_t i)
{
    return xfmin + map_column(&map, x[i]);
}

static int32_t row(int32_t i)
{
    return yfmin + map_row(&map, y[i]);
}

static bool in_frame(int32_t i)
{
    return column(i) >= xfmin && column(i) <= xfmax && row(i) >= yfmin && row(i) <= yfmax;
}

/* the nearest point inside the frame after from in the direction of step
 * (+1 or -1); from itself if there is none */
static int32_t next_in_frame(int32_t from, int step)
{
    for (int32_t i = from + step; i >= 0 && i < points_nb; i += step)
        if (in_frame(i))
            return i;
    return from;
}

/* The point one step (+1 or -1) from point i, i itself where the step cannot
 * be made. On a curve whose x rises the step is taken only onto a point
 * inside the frame, the edge it heads for counted as inside; on a curve
 * drawn whole it goes over the points outside the frame. */
static int32_t step_from(int32_t i, int step)
{
    if (!rises)
        return next_in_frame(i, step);
    int32_t j = i + step;
    if (j < 0 || j >= points_nb)
        return i;
    if (row(j) < yfmin || row(j) > yfmax || (step > 0 ? column(j) > xfmax : column(j) < xfmin))
        return i;
    return j;
}

static void cursor_init(void)
{
    const paperstrc *p = &papers[actpaper];

    thisgraph = p->on_screen;
    x = graphs[thisgraph].x;
    y = graphs[thisgraph].y;
    points_nb = graphs[thisgraph].points_nb;
    frame_map(p, &map);

    /* with every point left of the frame, the last one is nearest to it; a
     * curve drawn whole starts on its first point shown */
    rises = curve_rises(&graphs[thisgraph]);
    ndx = 0;
    if (rises)
        while (ndx < points_nb - 1 && column(ndx) < xfmin)
            ndx++;
    else if (!in_frame(0))
        ndx = next_in_frame(0, 1);

    setlinestyle(DOTTED_LINE, 0, NORM_WIDTH);
    xmenu = (int16_t)(getmaxx() - 20 * textwidth("4") - 10);
    ymenu = (int16_t)(yfmax + 10);

    /* sized for the longest value of this graph, so no digit is cut off */
    int16_t chars = value_chars();
    memset(xbuffer + 2, ' ', chars);
    xbuffer[2 + chars] = '\0';
    ybuffer[2] = '\0';
    win = w_create(xmenu, ymenu, cursor_lines);
    if (win == nullptr) {
        closegraph();
        fprintf(stderr, "\nInternal error: 111:%d", winerror);
        exit(1);
    }
}

static int16_t value_chars(void)
{
    int chars = VALUE_CHARS;

    for (int32_t i = 0; i < points_nb; i++)
        chars = std::max(chars, std::max(value_length(x[i]), value_length(y[i])));
    return (int16_t)chars;
}

/* the length of v's text: formatted only where its exponent may take three
 * digits, or v is no finite number, so that millions of points are sized
 * at once */
static int value_length(double v)
{
    const double a = std::fabs(v);
    if (a == 0 || (a >= 1e-98 && a < 1e98))
        return VALUE_CHARS + (std::signbit(v) ? 1 : 0);
    char text[24];
    return format_value(text, sizeof text, v);
}

/* "%.10e" as the C locale writes it; returns the length */
static int format_value(char *text, size_t size, double v)
{
    std::to_chars_result r =
        std::to_chars(text, text + size - 1, v, std::chars_format::scientific, 10);
    *r.ptr = '\0';
    return (int)(r.ptr - text);
}

/* A line of the cross-hair whose point lies outside the frame is left out:
 * drawn there it would cross the labels and the value window, whose saved
 * screen would bring it back after the cursor has ended. */
static void cursor_draw(void)
{
    setwritemode(XOR_PUT);
    xst = column(ndx);
    yst = row(ndx);
    if (xst >= xfmin && xst <= xfmax)
        line(xst, yfmin, xst, yfmax);
    if (yst >= yfmin && yst <= yfmax)
        line(xfmin, yst, xfmax, yst);
    setwritemode(COPY_PUT);
}

static void cursor_value(void)
{
    format_value(xbuffer + 2, sizeof xbuffer - 2, x[ndx]);
    format_value(ybuffer + 2, sizeof ybuffer - 2, y[ndx]);
    if (!win->onscreen)
        w_show(win);
    w_refresh(win);
}

static void cursor_close(void)
{
    cursor_draw();
    w_close(win);
    win = nullptr;
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
}

static int16_t cursor_rigth(void)
{
    if (del_flag == 1)
        cursor_draw();
    ndx = step_from(ndx, 1);
    return 0;
}

static int16_t cursor_left(void)
{
    if (del_flag == 1)
        cursor_draw();
    ndx = step_from(ndx, -1);
    return 0;
}

static int16_t fast_rigth(void)
{
    del_flag = 0;
    cursor_draw();
    for (int i = 0; i < FAST_STEPS; i++)
        cursor_rigth();
    del_flag = 1;
    return 0;
}

static int16_t fast_left(void)
{
    del_flag = 0;
    cursor_draw();
    for (int i = 0; i < FAST_STEPS; i++)
        cursor_left();
    del_flag = 1;
    return 0;
}

/* PgDn: steps as Right does up to the first point of the next pixel column
 * (or as far as Right can go) */
static int16_t next_column(void)
{
    const int32_t from = column(ndx);
    int32_t i = ndx, j;

    cursor_draw();
    while ((j = step_from(i, 1)) != i) {
        i = j;
        if (column(i) != from)
            break;
    }
    ndx = i;
    return 0;
}

/* PgUp: steps as Left does into the previous pixel column, and on to the
 * first point of that column's stretch */
static int16_t previous_column(void)
{
    const int32_t from = column(ndx);
    int32_t i = ndx, j;

    cursor_draw();
    while ((j = step_from(i, -1)) != i) {
        i = j;
        if (column(i) != from)
            break;
    }
    const int32_t to = column(i);
    while (to != from && (j = step_from(i, -1)) != i && column(j) == to)
        i = j;
    ndx = i;
    return 0;
}
