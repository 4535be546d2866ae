/* The portable core of the graphics layer: all drawing into the 640 x 480
 * indexed screen, the drawing state, saved images and the console calls.
 * Leans on the backend hooks of backend.h for opening, keys and time.
 *
 * Every pixel goes through a clip rectangle that never exceeds the screen,
 * and coordinates are widened to 64 bits before any offset is added, so no
 * argument can make the core write outside the screen's memory. */
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backend.h"
#include "gfx.h"

unsigned char screen[SCREEN_H][SCREEN_ROW_BYTES];

const unsigned char palette[SCREEN_COLORS][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

typedef long long i64;
typedef __int128 i128; /* products of two 34-bit line lengths */

struct rect {
    i64 x0, y0, x1, y1; /* inclusive, absolute screen pixels */
};

/* image block header; the pixels follow, one byte each, row by row */
struct image_header {
    uint16_t width;
    uint16_t height;
};

enum { FONT_W = 8, FONT_H = 8 };
enum { MAX_IMAGE_SIDE = 65535 };
static const unsigned DOTTED_PATTERN = 0xCCCC; /* two on, two off */

static struct viewporttype view = {0, 0, SCREEN_W - 1, SCREEN_H - 1, 1};
static int cur_x, cur_y;
static int draw_color = WHITE;
static int bk_color = BLACK;
static unsigned line_pattern = 0xFFFF;
static int write_mode = COPY_PUT;
static struct fillsettingstype fill = {SOLID_FILL, WHITE};
static int last_result = grOk;
static char no_window[160] = "Cannot open the graphics window"; /* and why */
static int pushed_key = -1;                                     /* the one key ungetch may hold */

static int clamp_int(i64 v)
{
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : (int)v;
}

/* b > 0; saturated, as a step index far beyond a line's length only needs
 * to stay beyond it */
static i64 floor_div(i128 a, i128 b)
{
    i128 q = a / b;
    if (a % b != 0 && a < 0)
        q--;
    return q > LLONG_MAX ? LLONG_MAX : q < -LLONG_MAX ? -LLONG_MAX : (i64)q;
}

static i64 ceil_div(i128 a, i128 b)
{
    return -floor_div(-a, b);
}

static rect screen_rect(void)
{
    return {0, 0, SCREEN_W - 1, SCREEN_H - 1};
}

/* where the current viewport lets pixels land */
static rect clip_rect(void)
{
    if (view.clip)
        return {view.left, view.top, view.right, view.bottom};
    return screen_rect();
}

static void fill_rect(rect r, rect c, int color)
{
    if (r.x0 < c.x0)
        r.x0 = c.x0;
    if (r.y0 < c.y0)
        r.y0 = c.y0;
    if (r.x1 > c.x1)
        r.x1 = c.x1;
    if (r.y1 > c.y1)
        r.y1 = c.y1;
    if (r.x0 > r.x1)
        return;
    /* the whole bytes of a row at once, a half byte at either end */
    const i64 from = (r.x0 + 1) / 2, to = (r.x1 + 1) / 2; /* whole bytes [from, to) */
    for (i64 y = r.y0; y <= r.y1; y++) {
        if (r.x0 % 2)
            set_screen_at(y * SCREEN_W + r.x0, color);
        if (to > from)
            memset(&screen[y][from], color * 0x11, (size_t)(to - from));
        if (r.x1 % 2 == 0)
            set_screen_at(y * SCREEN_W + r.x1, color);
    }
}

/* A line is the set of pixels at step i = 0..da along its major axis, with
 * the minor offset round(i * dm / da); ties go to the smaller screen
 * coordinate, so a line and its reverse cover the same pixels. */
struct line_steps {
    i64 a0, m0; /* the start, along the major and the minor axis */
    i64 da, dm; /* the lengths, >= 0 */
    int sa, sm; /* the directions, +1 or -1 */
    i64 bias;   /* 1 where the minor axis runs forward: ties stay behind */
};

/* The steps i0..i1 whose pixels land inside the clip rectangle, given along
 * the major axis (amin..amax) and the minor one (mmin..mmax); false if
 * none. They are solved for i, so that only the visible part is ever
 * stepped. */
static bool visible_steps(const line_steps &l, i64 amin, i64 amax, i64 mmin, i64 mmax, i64 *i0,
                          i64 *i1)
{
    *i0 = std::max<i64>(l.sa > 0 ? amin - l.a0 : l.a0 - amax, 0);
    *i1 = std::min(l.sa > 0 ? amax - l.a0 : l.a0 - amin, l.da);
    const i64 lo = l.sm > 0 ? mmin - l.m0 : l.m0 - mmax;
    const i64 hi = l.sm > 0 ? mmax - l.m0 : l.m0 - mmin;
    /* every offset inside (0 to dm): the solving, wide divisions and the
     * most of a short line's cost, is left out */
    if (lo > 0 || hi < l.dm) {
        if (l.dm == 0)
            return false;
        /* offset(i) >= lo and offset(i) <= hi, solved for i */
        *i0 = std::max(*i0, ceil_div((i128)2 * l.da * lo - l.da + l.bias, (i128)2 * l.dm));
        *i1 =
            std::min(*i1, floor_div((i128)2 * l.da * (hi + 1) - l.da + l.bias - 1, (i128)2 * l.dm));
    }
    return *i0 <= *i1;
}

static void draw_line(i64 ax, i64 ay, i64 bx, i64 by)
{
    const rect c = clip_rect();
    const bool x_major = (bx > ax ? bx - ax : ax - bx) >= (by > ay ? by - ay : ay - by);
    const i64 a0 = x_major ? ax : ay, a1 = x_major ? bx : by;
    const i64 m0 = x_major ? ay : ax, m1 = x_major ? by : bx;
    const int sa = a1 >= a0 ? 1 : -1, sm = m1 >= m0 ? 1 : -1;
    const i64 da = (a1 - a0) * sa, dm = (m1 - m0) * sm, bias = sm > 0 ? 1 : 0;
    i64 i0, i1;
    if (!visible_steps({a0, m0, da, dm, sa, sm, bias}, x_major ? c.x0 : c.y0, x_major ? c.x1 : c.y1,
                       x_major ? c.y0 : c.x0, x_major ? c.y1 : c.x1, &i0, &i1))
        return;

    i64 off = 0, rem = 0;
    if (da > 0 && i0 == 0) {
        rem = da - bias; /* the offset at step 0 is 0: da - bias < 2 * da */
    } else if (da > 0) {
        const i128 num = (i128)2 * i0 * dm + da - bias;
        off = floor_div(num, (i128)2 * da);
        rem = (i64)(num - (i128)off * 2 * da);
    }
    /* stepped as an index into the screen: one pixel along the major axis,
     * one row or column across it when the offset grows (past the last
     * pixel the index may leave the screen; it is not used there) */
    const int color = draw_color;
    const i64 a = a0 + sa * i0, m = m0 + sm * off;
    i64 at = x_major ? m * SCREEN_W + a : a * SCREEN_W + m;
    const i64 step_a = x_major ? sa : sa * SCREEN_W, step_m = x_major ? sm * SCREEN_W : sm;
    const i64 two_da = 2 * da, two_dm = 2 * dm;
    /* One loop per kind of line, each without the others' tests. The step
     * across is taken without a branch: which way it goes is as good as
     * random along a slanted line. */
    const auto walk = [&](auto put) {
        for (i64 i = i0; i <= i1; i++) {
            put(i, at);
            rem += two_dm;
            const bool across = rem >= two_da;
            rem -= across ? two_da : 0;
            at += step_a + (across ? step_m : 0);
        }
    };
    if (line_pattern == 0xFFFF && write_mode != XOR_PUT)
        walk([&](i64, i64 p) { set_screen_at(p, color); });
    else if (line_pattern == 0xFFFF) /* the data cursor's cross-hair */
        walk([&](i64, i64 p) { xor_screen_at(p, color); });
    else
        walk([&](i64 i, i64 p) {
            if ((line_pattern >> (15 - i % 16)) & 1) {
                if (write_mode == XOR_PUT)
                    xor_screen_at(p, color);
                else
                    set_screen_at(p, color);
            }
        });
}

static void view_line(int x1, int y1, int x2, int y2)
{
    draw_line((i64)view.left + x1, (i64)view.top + y1, (i64)view.left + x2, (i64)view.top + y2);
}

static void draw_text(i64 x, i64 y, const char *s)
{
    const rect c = clip_rect();
    for (; *s; s++, x += FONT_W) {
        if (x > c.x1 || y > c.y1)
            return;
        if (x + FONT_W <= c.x0 || y + FONT_H <= c.y0)
            continue;
        const unsigned char *g = font_glyph((unsigned char)*s);
        for (int row = 0; row < FONT_H; row++) {
            const i64 py = y + row;
            if (py < c.y0 || py > c.y1)
                continue;
            /* the glyph's set pixels only; bit 7 is the leftmost */
            for (unsigned bits = g[row]; bits != 0; bits &= bits - 1) {
                const i64 px = x + 7 - __builtin_ctz(bits);
                if (px >= c.x0 && px <= c.x1)
                    set_screen_at(py * SCREEN_W + px, draw_color);
            }
        }
    }
}

/* the normalised corners of an image request, or false if too big */
static bool image_rect(int left, int top, int right, int bottom, i64 *w, i64 *h)
{
    *w = (i64)right - left;
    *h = (i64)bottom - top;
    *w = (*w < 0 ? -*w : *w) + 1;
    *h = (*h < 0 ? -*h : *h) + 1;
    if (*w > MAX_IMAGE_SIDE || *h > MAX_IMAGE_SIDE) {
        last_result = grError;
        return false;
    }
    return true;
}

void gfx_no_window(const char *reason)
{
    snprintf(no_window, sizeof no_window, "Cannot open the graphics window: %s", reason);
}

[[noreturn]] void gfx_fatal(const char *message)
{
    fprintf(stderr, "gfx: %s\n", message);
    abort();
}

/* start-up and shut-down */

/* The driver is built in; its address only names it to registerbgidriver. */
void EGAVGA_driver(void) {}

int registerbgidriver(void (*driver)(void))
{
    if (driver != EGAVGA_driver) {
        last_result = grInvalidDriver;
        return grInvalidDriver;
    }
    return VGA;
}

void detectgraph(int *graphdriver, int *graphmode)
{
    *graphdriver = VGA;
    *graphmode = VGAHI;
}

void initgraph(int *graphdriver, int *graphmode, const char *)
{
    int err = grOk;
    if (*graphdriver == DETECT) {
        *graphdriver = VGA;
        *graphmode = VGAHI;
    } else if (*graphdriver != VGA) {
        err = grInvalidDriver;
    } else if (*graphmode != VGAHI) {
        err = grInvalidMode;
    }
    if (err == grOk)
        err = backend_open();
    if (err != grOk) {
        last_result = err;
        *graphdriver = err;
        return;
    }
    view = {0, 0, SCREEN_W - 1, SCREEN_H - 1, 1};
    cur_x = cur_y = 0;
    draw_color = WHITE;
    bk_color = BLACK;
    line_pattern = 0xFFFF;
    write_mode = COPY_PUT;
    fill = {SOLID_FILL, WHITE};
    memset(screen, BLACK * 0x11, sizeof screen);
    last_result = grOk;
}

int graphresult(void)
{
    int r = last_result;
    last_result = grOk;
    return r;
}

const char *grapherrormsg(int errorcode)
{
    switch (errorcode) {
    case grOk:
        return "No error";
    case grNoInitGraph:
        return "Graphics not started";
    case grNotDetected:
        return "No display to open the graphics window on";
    case grNoWindow:
        return no_window;
    case grInvalidDriver:
        return "Unknown graphics driver";
    case grInvalidMode:
        return "Unknown graphics mode";
    case grError:
        return "Graphics setting out of range";
    }
    return "Unknown graphics error";
}

void closegraph(void)
{
    backend_close();
}

int getmaxx(void)
{
    return SCREEN_W - 1;
}

int getmaxy(void)
{
    return SCREEN_H - 1;
}

/* viewport */

void setviewport(int left, int top, int right, int bottom, int clip)
{
    if (left < 0 || top < 0 || right >= SCREEN_W || bottom >= SCREEN_H || left > right ||
        top > bottom) {
        last_result = grError;
        return;
    }
    view = {left, top, right, bottom, clip};
    cur_x = cur_y = 0;
}

void getviewsettings(struct viewporttype *viewport)
{
    *viewport = view;
}

void clearviewport(void)
{
    const rect v = {view.left, view.top, view.right, view.bottom};
    fill_rect(v, v, bk_color);
    cur_x = cur_y = 0;
}

void cleardevice(void)
{
    memset(screen, bk_color * 0x11, sizeof screen);
    cur_x = cur_y = 0;
}

/* current position */

void moveto(int x, int y)
{
    cur_x = x;
    cur_y = y;
}

void moverel(int dx, int dy)
{
    cur_x = clamp_int((i64)cur_x + dx);
    cur_y = clamp_int((i64)cur_y + dy);
}

int getx(void)
{
    return cur_x;
}

int gety(void)
{
    return cur_y;
}

/* lines */

void line(int x1, int y1, int x2, int y2)
{
    view_line(x1, y1, x2, y2);
}

void lineto(int x, int y)
{
    view_line(cur_x, cur_y, x, y);
    moveto(x, y);
}

void linerel(int dx, int dy)
{
    lineto(clamp_int((i64)cur_x + dx), clamp_int((i64)cur_y + dy));
}

void rectangle(int left, int top, int right, int bottom)
{
    view_line(left, top, right, top);
    view_line(right, top, right, bottom);
    view_line(right, bottom, left, bottom);
    view_line(left, bottom, left, top);
}

void setlinestyle(int linestyle, unsigned, int thickness)
{
    if ((linestyle != SOLID_LINE && linestyle != DOTTED_LINE) || thickness != NORM_WIDTH) {
        last_result = grError;
        return;
    }
    line_pattern = linestyle == DOTTED_LINE ? DOTTED_PATTERN : 0xFFFF;
}

void setwritemode(int mode)
{
    if (mode != COPY_PUT && mode != XOR_PUT) {
        last_result = grError;
        return;
    }
    write_mode = mode;
}

/* colours: any int is taken modulo the palette, so the screen only ever
 * holds palette indices */

void setcolor(int color)
{
    draw_color = color & (SCREEN_COLORS - 1);
}

int getcolor(void)
{
    return draw_color;
}

void setbkcolor(int color)
{
    bk_color = color & (SCREEN_COLORS - 1);
}

int getbkcolor(void)
{
    return bk_color;
}

void putpixel(int x, int y, int color)
{
    const i64 ax = (i64)view.left + x, ay = (i64)view.top + y;
    fill_rect({ax, ay, ax, ay}, clip_rect(), color & (SCREEN_COLORS - 1));
}

int getpixel(int x, int y)
{
    const i64 ax = (i64)view.left + x, ay = (i64)view.top + y;
    if (ax < 0 || ay < 0 || ax >= SCREEN_W || ay >= SCREEN_H)
        return BLACK;
    return screen_pixel((int)ax, (int)ay);
}

/* filled bar */

void setfillstyle(int pattern, int color)
{
    if (pattern != EMPTY_FILL && pattern != SOLID_FILL) {
        last_result = grError;
        return;
    }
    fill = {pattern, color & (SCREEN_COLORS - 1)};
}

void getfillsettings(struct fillsettingstype *fillinfo)
{
    *fillinfo = fill;
}

void bar(int left, int top, int right, int bottom)
{
    i64 x0 = (i64)view.left + left, x1 = (i64)view.left + right;
    i64 y0 = (i64)view.top + top, y1 = (i64)view.top + bottom;
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    fill_rect({x0, y0, x1, y1}, clip_rect(), fill.pattern == EMPTY_FILL ? bk_color : fill.color);
}

/* text */

void outtext(const char *textstring)
{
    draw_text((i64)view.left + cur_x, (i64)view.top + cur_y, textstring);
    cur_x = clamp_int((i64)cur_x + textwidth(textstring));
}

void outtextxy(int x, int y, const char *textstring)
{
    draw_text((i64)view.left + x, (i64)view.top + y, textstring);
}

int textwidth(const char *textstring)
{
    const size_t n = strlen(textstring);
    return n > (size_t)INT_MAX / FONT_W ? INT_MAX : (int)n * FONT_W;
}

int textheight(const char *)
{
    return FONT_H;
}

/* saved screen areas */

unsigned imagesize(int left, int top, int right, int bottom)
{
    i64 w, h;
    if (!image_rect(left, top, right, bottom, &w, &h))
        return 0;
    return (unsigned)(sizeof(image_header) + w * h);
}

void getimage(int left, int top, int right, int bottom, void *bitmap)
{
    i64 w, h;
    if (!image_rect(left, top, right, bottom, &w, &h))
        return;
    const image_header head = {(uint16_t)w, (uint16_t)h};
    memcpy(bitmap, &head, sizeof head);
    unsigned char *out = (unsigned char *)bitmap + sizeof head;
    const i64 x0 = (i64)view.left + (left < right ? left : right);
    const i64 y0 = (i64)view.top + (top < bottom ? top : bottom);
    const bool across = x0 >= 0 && x0 + w <= SCREEN_W; /* every column on the screen */
    for (i64 y = y0; y < y0 + h; y++) {
        if (across && y >= 0 && y < SCREEN_H) { /* a byte of the screen at a time */
            const unsigned char *row = &screen[y][0];
            i64 x = x0;
            if (x % 2)
                *out++ = row[x++ / 2] & 0x0F;
            for (; x + 1 < x0 + w; x += 2) {
                *out++ = row[x / 2] >> 4;
                *out++ = row[x / 2] & 0x0F;
            }
            if (x < x0 + w)
                *out++ = row[x / 2] >> 4;
            continue;
        }
        for (i64 x = x0; x < x0 + w; x++)
            *out++ = x >= 0 && y >= 0 && x < SCREEN_W && y < SCREEN_H
                         ? (unsigned char)screen_pixel((int)x, (int)y)
                         : (unsigned char)BLACK;
    }
}

/* whether n image pixels all hold colour 0 (bits above the palette's do
 * not count), eight at a time */
static bool background_row(const unsigned char *p, i64 n)
{
    uint64_t any = 0;
    i64 i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        memcpy(&v, p + i, 8);
        any |= v;
    }
    for (; i < n; i++)
        any |= p[i];
    return (any & 0x0F0F0F0F0F0F0F0Full) == 0;
}

/* one operation on a screen byte b: d holds the image's pixels as the
 * screen holds them, two to a byte */
template <int Op> static unsigned char image_op(unsigned char b, unsigned char d)
{
    if constexpr (Op == XOR_PUT)
        return b ^ d;
    else if constexpr (Op == OR_PUT)
        return b | d;
    else if constexpr (Op == AND_PUT)
        return b & d;
    else if constexpr (Op == NOT_PUT)
        return (unsigned char)~d;
    else
        return d;
}

/* Pixels x0..x1 of a screen row from src (one pixel a byte, src[0] for x0):
 * a half byte at either end where it is alone, whole bytes between, each
 * operation its own plain loop. */
template <int Op>
static void put_image_row_as(unsigned char *row, const unsigned char *src, i64 x0, i64 x1)
{
    const unsigned char mask = SCREEN_COLORS - 1;
    const auto put_half = [&](i64 x, unsigned char pixel) {
        const unsigned char keep = x % 2 ? 0xF0 : 0x0F;
        const unsigned char d = (unsigned char)(x % 2 ? pixel : pixel << 4);
        unsigned char &b = row[x / 2];
        b = (unsigned char)((b & keep) | (image_op<Op>(b, d) & ~keep));
    };
    i64 x = x0;
    if (x <= x1 && x % 2) {
        put_half(x, src[0] & mask);
        x++;
    }
    for (; x + 1 <= x1; x += 2) {
        unsigned char &b = row[x / 2];
        b = image_op<Op>(b, (unsigned char)((src[x - x0] & mask) << 4 | (src[x + 1 - x0] & mask)));
    }
    if (x <= x1)
        put_half(x, src[x - x0] & mask);
}

static void put_image_row(unsigned char *row, const unsigned char *src, i64 x0, i64 x1, int op)
{
    switch (op) {
    case COPY_PUT:
        return put_image_row_as<COPY_PUT>(row, src, x0, x1);
    case XOR_PUT:
        return put_image_row_as<XOR_PUT>(row, src, x0, x1);
    case OR_PUT:
        return put_image_row_as<OR_PUT>(row, src, x0, x1);
    case AND_PUT:
        return put_image_row_as<AND_PUT>(row, src, x0, x1);
    case NOT_PUT:
        return put_image_row_as<NOT_PUT>(row, src, x0, x1);
    }
}

void putimage(int left, int top, const void *bitmap, int op)
{
    if (op < COPY_PUT || op > NOT_PUT) {
        last_result = grError;
        return;
    }
    image_header head;
    memcpy(&head, bitmap, sizeof head);
    const unsigned char *in = (const unsigned char *)bitmap + sizeof head;
    const i64 x0 = (i64)view.left + left, y0 = (i64)view.top + top;
    const rect c = clip_rect();
    const i64 cx0 = std::max(c.x0, x0), cx1 = std::min(c.x1, x0 + head.width - 1);
    const i64 cy0 = std::max(c.y0, y0), cy1 = std::min(c.y1, y0 + head.height - 1);
    for (i64 y = cy0; y <= cy1; y++) {
        const unsigned char *src = in + (y - y0) * head.width + (cx0 - x0);
        /* or-ing or exclusive-or-ing a row of background changes nothing: a
         * marker's image is mostly that */
        if ((op == OR_PUT || op == XOR_PUT) && cx1 >= cx0 && background_row(src, cx1 - cx0 + 1))
            continue;
        put_image_row(&screen[y][0], src, cx0, cx1, op);
    }
}

/* console */

int getch(void)
{
    if (pushed_key >= 0) {
        const int k = pushed_key;
        pushed_key = -1;
        return k;
    }
    return backend_getch();
}

int ungetch(int ch)
{
    if (pushed_key >= 0 || ch < 0)
        return -1;
    pushed_key = ch & 0xFF;
    return ch;
}

int kbhit(void)
{
    return pushed_key >= 0 || backend_kbhit();
}

void delay(unsigned milliseconds)
{
    backend_delay(milliseconds);
}

int key_wait(int fd, int timeout_ms)
{
    if (pushed_key >= 0)
        return 1;
    return backend_key_wait(fd, timeout_ms);
}

void console_reset(void)
{
    pushed_key = -1;
}
