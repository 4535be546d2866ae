/* The core's drawing, checked pixel by pixel on the headless screen. */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <png.h>
#include <random>
#include <string>
#include <vector>

#include "backend.h"
#include "gfx.h"
#include "headless.h"
#include "scratch.h"

namespace
{

typedef std::vector<unsigned char> shot;

/* one palette index per pixel */
shot take(void)
{
    shot s(SCREEN_W * SCREEN_H);
    unsigned char *at = s.data();
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++)
            *at++ = (unsigned char)screen_pixel(x, y);
    return s;
}

/* "" when equal, else the first differing pixel and both colours */
std::string differ(const shot &got, const shot &want)
{
    if (got == want)
        return "";
    int n = 0;
    std::string first;
    for (int i = 0; i < SCREEN_W * SCREEN_H; i++)
        if (got[i] != want[i] && n++ == 0)
            first = "pixel (" + std::to_string(i % SCREEN_W) + "," + std::to_string(i / SCREEN_W) +
                    ") is " + std::to_string(got[i]) + ", want " + std::to_string(want[i]);
    return n ? first + " (" + std::to_string(n) + " pixels differ)" : "";
}

std::string pixel_is(int x, int y, int want)
{
    const int got = headless_pixel(x, y);
    if (got == want)
        return "";
    return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") is " + std::to_string(got) +
           ", want " + std::to_string(want);
}

/* a busy background, so that a drawing that touches the wrong pixel shows */
void noise(unsigned seed)
{
    std::mt19937 rng(seed);
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++)
            putpixel(x, y, (int)(rng() % SCREEN_COLORS));
}

int count_color(int color)
{
    const shot s = take();
    return (int)std::count(s.begin(), s.end(), color);
}

class Screen : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk);
        headless_clear_keys();
        headless_clear_delays();
        headless_on_starved(nullptr);
    }
};

/* start-up, defaults, results */

TEST_F(Screen, InitgraphRestoresEveryDefaultAndClears)
{
    setviewport(10, 20, 30, 40, 0);
    setcolor(RED);
    setbkcolor(BLUE);
    setlinestyle(DOTTED_LINE, 0, NORM_WIDTH);
    setwritemode(XOR_PUT);
    setfillstyle(EMPTY_FILL, GREEN);
    moveto(5, 6);
    cleardevice();
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(mode, VGAHI);

    viewporttype v;
    getviewsettings(&v);
    EXPECT_EQ(v.left, 0);
    EXPECT_EQ(v.top, 0);
    EXPECT_EQ(v.right, 639);
    EXPECT_EQ(v.bottom, 479);
    EXPECT_EQ(v.clip, 1);
    EXPECT_EQ(getmaxx(), 639);
    EXPECT_EQ(getmaxy(), 479);
    EXPECT_EQ(getcolor(), WHITE);
    EXPECT_EQ(getbkcolor(), BLACK);
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 0);
    fillsettingstype f;
    getfillsettings(&f);
    EXPECT_EQ(f.pattern, SOLID_FILL);
    EXPECT_EQ(f.color, WHITE);
    EXPECT_EQ(count_color(BLACK), SCREEN_W * SCREEN_H) << "initgraph clears the screen";

    /* solid copy lines: drawing twice leaves the line, every pixel on */
    line(0, 0, 9, 0);
    line(0, 0, 9, 0);
    for (int x = 0; x < 10; x++)
        EXPECT_EQ(pixel_is(x, 0, WHITE), "");
}

TEST_F(Screen, StartUpAsTheViewerCallsIt)
{
    int driver = DETECT, mode = 0;
    detectgraph(&driver, &mode);
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(mode, VGAHI);
    EXPECT_GE(registerbgidriver(EGAVGA_driver), 0);
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grOk);

    int bad = 3, badmode = 0;
    initgraph(&bad, &badmode, "");
    EXPECT_EQ(graphresult(), grInvalidDriver);
    EXPECT_LT(registerbgidriver(nullptr), 0);
}

TEST_F(Screen, GraphresultReportsOnceAndEveryCodeHasAText)
{
    setviewport(10, 10, 5, 5, 1); /* right of left: refused */
    EXPECT_EQ(graphresult(), grError);
    EXPECT_EQ(graphresult(), grOk) << "the call resets the result";
    const int codes[] = {
        grOk, grNoInitGraph, grNotDetected, grNoWindow, grInvalidDriver, grInvalidMode, grError,
        -99};
    for (int c : codes) {
        const char *text = grapherrormsg(c);
        ASSERT_NE(text, nullptr);
        EXPECT_GT(strlen(text), 5u) << "code " << c;
    }
    EXPECT_STRNE(grapherrormsg(grNotDetected), grapherrormsg(grError));
    EXPECT_STRNE(grapherrormsg(grNotDetected), grapherrormsg(grNoWindow));
}

TEST_F(Screen, ClosegraphKeepsTheScreen)
{
    putpixel(3, 4, LIGHTRED);
    closegraph();
    EXPECT_EQ(pixel_is(3, 4, LIGHTRED), "");
}

TEST_F(Screen, SettingsOutOfRangeAreRefusedAndKept)
{
    struct {
        const char *what;
        void (*call)(void);
    } cases[] = {
        {"viewport beyond the right edge", [] { setviewport(0, 0, 640, 479, 1); }},
        {"viewport above the screen", [] { setviewport(0, -1, 639, 479, 1); }},
        {"viewport upside down", [] { setviewport(0, 100, 639, 99, 1); }},
        {"unknown line style", [] { setlinestyle(7, 0, NORM_WIDTH); }},
        {"thick lines", [] { setlinestyle(SOLID_LINE, 0, 3); }},
        {"unknown write mode", [] { setwritemode(OR_PUT); }},
        {"unknown fill pattern", [] { setfillstyle(5, RED); }},
    };
    for (auto &c : cases) {
        c.call();
        EXPECT_EQ(graphresult(), grError) << c.what;
    }
    viewporttype v;
    getviewsettings(&v);
    EXPECT_EQ(v.right, 639);
    fillsettingstype f;
    getfillsettings(&f);
    EXPECT_EQ(f.pattern, SOLID_FILL);
    line(0, 0, 3, 0);
    EXPECT_EQ(pixel_is(1, 0, WHITE), "") << "line style and write mode unchanged";
}

TEST_F(Screen, ColoursAreTakenModuloThePalette)
{
    setcolor(16 + RED);
    EXPECT_EQ(getcolor(), RED);
    setbkcolor(-1);
    EXPECT_EQ(getbkcolor(), WHITE);
    putpixel(0, 0, 255);
    EXPECT_EQ(pixel_is(0, 0, 15), "");
}

/* lines */

TEST_F(Screen, LinesIncludeBothEndsAndHaveNoGaps)
{
    const int lines[][4] = {
        // clang-format off
        {10, 10, 10, 10},
        {10, 10, 20, 10},
        {20, 10, 10, 10},
        {10, 10, 10, 30},
        {10, 10, 30, 15},
        {30, 15, 10, 10},
        {10, 30, 15, 10},
        {100, 100, 50, 80},
        {0, 0, 639, 479},
        {639, 0, 0, 479},
        {5, 5, 17, 17},
        {300, 200, 301, 400},
        // clang-format on
    };
    for (auto &l : lines) {
        cleardevice();
        line(l[0], l[1], l[2], l[3]);
        const int steps = std::max(std::abs(l[2] - l[0]), std::abs(l[3] - l[1]));
        SCOPED_TRACE("line (" + std::to_string(l[0]) + "," + std::to_string(l[1]) + ")-(" +
                     std::to_string(l[2]) + "," + std::to_string(l[3]) + ")");
        EXPECT_EQ(pixel_is(l[0], l[1], WHITE), "");
        EXPECT_EQ(pixel_is(l[2], l[3], WHITE), "");
        EXPECT_EQ(count_color(WHITE), steps + 1) << "one pixel per step of the longer axis";
        /* every pixel stays within half a pixel of the ideal line */
        for (int y = 0; y < SCREEN_H; y++)
            for (int x = 0; x < SCREEN_W; x++) {
                if (headless_pixel(x, y) != WHITE)
                    continue;
                const double dx = l[2] - l[0], dy = l[3] - l[1];
                const double len = std::max(std::abs(dx), std::abs(dy));
                const double t =
                    len == 0 ? 0
                             : (std::abs(dx) >= std::abs(dy) ? (x - l[0]) / dx : (y - l[1]) / dy);
                const double ix = l[0] + t * dx, iy = l[1] + t * dy;
                EXPECT_LE(std::abs(ix - x) + std::abs(iy - y), 0.5)
                    << "pixel (" << x << "," << y << ") is off the line";
            }
    }
}

TEST_F(Screen, ALineAndItsReverseCoverTheSamePixels)
{
    std::mt19937 rng(7);
    for (int n = 0; n < 200; n++) {
        const int x1 = (int)(rng() % 640), y1 = (int)(rng() % 480);
        const int x2 = (int)(rng() % 640), y2 = (int)(rng() % 480);
        cleardevice();
        line(x1, y1, x2, y2);
        const shot forward = take();
        cleardevice();
        line(x2, y2, x1, y1);
        ASSERT_EQ(differ(take(), forward), "")
            << "line (" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")";
    }
}

/* The clipped part of a line must be exactly the pixels the whole line has
 * inside the clip rectangle. */
TEST_F(Screen, ClippingCutsALineWithoutMovingItsPixels)
{
    std::mt19937 rng(11);
    for (int n = 0; n < 300; n++) {
        const int x1 = (int)(rng() % 640), y1 = (int)(rng() % 480);
        const int x2 = (int)(rng() % 640), y2 = (int)(rng() % 480);
        const int l = (int)(rng() % 600), t = (int)(rng() % 440);
        const int r = l + (int)(rng() % (640 - l)), b = t + (int)(rng() % (480 - t));

        setviewport(0, 0, 639, 479, 1);
        cleardevice();
        line(x1, y1, x2, y2);
        shot want = take();
        for (int y = 0; y < SCREEN_H; y++) {
            const auto row = want.begin() + y * SCREEN_W;
            if (y < t || y > b) {
                std::fill(row, row + SCREEN_W, BLACK);
            } else {
                std::fill(row, row + l, BLACK);
                std::fill(row + r + 1, row + SCREEN_W, BLACK);
            }
        }

        cleardevice();
        setviewport(l, t, r, b, 1);
        line(x1 - l, y1 - t, x2 - l, y2 - t);
        ASSERT_EQ(differ(take(), want), "")
            << "line (" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ") in viewport (" << l
            << "," << t << ")-(" << r << "," << b << ")";
    }
}

/* Every slope up to 12 pixels each way, cut by viewports whose edges fall
 * on every side of the start point: the exact steps where a line leaves a
 * clip edge are where an off-by-one in the clipping shows. */
TEST_F(Screen, ClippingIsExactForEverySmallSlope)
{
    const int edges[] = {24, 30, 34, 40};
    const int lo = 16, hi = 48; /* the area the lines stay in */
    auto area = [&] {
        std::vector<unsigned char> a((hi - lo) * (hi - lo));
        unsigned char *at = a.data();
        for (int y = lo; y < hi; y++)
            for (int x = lo; x < hi; x++)
                *at++ = (unsigned char)screen_pixel(x, y);
        return a;
    };
    setfillstyle(EMPTY_FILL, BLACK);
    for (int dx = -12; dx <= 12; dx++)
        for (int dy = -12; dy <= 12; dy++) {
            setviewport(0, 0, 639, 479, 1);
            bar(lo, lo, hi, hi);
            line(32, 32, 32 + dx, 32 + dy);
            const std::vector<unsigned char> whole = area();
            for (int l : edges)
                for (int r : edges)
                    for (int t : edges)
                        for (int b : edges) {
                            if (r < l || b < t)
                                continue;
                            setviewport(0, 0, 639, 479, 1);
                            bar(lo, lo, hi, hi);
                            setviewport(l, t, r, b, 1);
                            line(32 - l, 32 - t, 32 + dx - l, 32 + dy - t);
                            const std::vector<unsigned char> cut = area();
                            std::vector<unsigned char> want = whole;
                            unsigned char *at = want.data();
                            for (int y = lo; y < hi; y++)
                                for (int x = lo; x < hi; x++, at++)
                                    if (x < l || x > r || y < t || y > b)
                                        *at = 0;
                            if (cut == want)
                                continue;
                            for (int y = lo; y < hi; y++)
                                for (int x = lo; x < hi; x++) {
                                    const int i = (y - lo) * (hi - lo) + (x - lo);
                                    ASSERT_EQ((int)cut[i], (int)want[i])
                                        << "pixel (" << x << "," << y << ") of line (32,32)-("
                                        << 32 + dx << "," << 32 + dy << ") in viewport (" << l
                                        << "," << t << ")-(" << r << "," << b << ")";
                                }
                        }
        }
}

/* The screen's own edges clip like a viewport's: a short line that leaves
 * the screen near a corner keeps the pixels it has in the middle of it, and
 * sets no other. Both screens are compared as the memory holds them. */
TEST_F(Screen, TheScreenEdgesClipExactly)
{
    typedef unsigned char memory[SCREEN_H][SCREEN_ROW_BYTES];
    const auto pixel = [](const memory &m, int x, int y) {
        return x % 2 ? m[y][x / 2] & 0x0F : m[y][x / 2] >> 4;
    };
    const struct {
        int x, y; /* the start point near a corner */
    } corners[] = {{3, 3}, {636, 3}, {3, 476}, {636, 476}};
    static memory middle, want;
    for (auto &c : corners)
        for (int dx = -12; dx <= 12; dx++)
            for (int dy = -12; dy <= 12; dy++) {
                cleardevice();
                line(320, 240, 320 + dx, 240 + dy);
                memcpy(middle, screen, sizeof middle);
                memset(want, 0, sizeof want);
                for (int y = -12; y <= 12; y++)
                    for (int x = -12; x <= 12; x++) {
                        const int px = c.x + x, py = c.y + y;
                        if (px >= 0 && px < SCREEN_W && py >= 0 && py < SCREEN_H)
                            want[py][px / 2] |= (unsigned char)(pixel(middle, 320 + x, 240 + y)
                                                                << (px % 2 ? 0 : 4));
                    }
                cleardevice();
                line(c.x, c.y, c.x + dx, c.y + dy);
                if (memcmp(screen, want, sizeof want) == 0)
                    continue;
                int first = 0;
                while (pixel(screen, first % SCREEN_W, first / SCREEN_W) ==
                       pixel(want, first % SCREEN_W, first / SCREEN_W))
                    first++;
                const int fx = first % SCREEN_W, fy = first / SCREEN_W;
                FAIL() << "line (" << c.x << "," << c.y << ")-(" << c.x + dx << "," << c.y + dy
                       << "): pixel (" << fx << "," << fy << ") is " << pixel(screen, fx, fy)
                       << ", want " << pixel(want, fx, fy);
            }
}

/* Lines whose ends lie millions of pixels away: only the visible part is
 * stepped (these would take seconds each otherwise), and it is where the
 * ideal line crosses the screen. */
TEST_F(Screen, FarOffLinesAreClippedBeforeStepping)
{
    const struct {
        int x1, y1, x2, y2;
    } far[] = {
        {INT_MIN, 240, INT_MAX, 240},
        {320, INT_MIN, 320, INT_MAX},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {-1000000, -500000, 1000000, 500000},
        {INT_MAX, INT_MIN, INT_MIN, INT_MAX},
        {-40000, 100, 40000, 300},
        {-(1 << 30), 0, 1 << 30, 479},
        {INT_MIN, 5, INT_MIN + 1, INT_MAX},
        {INT_MIN, INT_MIN, INT_MAX, INT_MIN + 1},
        {INT_MIN, INT_MAX, INT_MAX, INT_MAX - 1},
        {INT_MAX, INT_MIN, INT_MAX - 1, INT_MAX},
        {INT_MIN, -1, INT_MAX, 1},
    };
    /* the full screen, and a one-pixel viewport in the far corner without
     * clipping, whose offset pushes the ends beyond the int range */
    const viewporttype views[] = {{0, 0, 639, 479, 1}, {639, 479, 639, 479, 0}};
    for (auto &v : views)
        for (auto &l : far) {
            setviewport(0, 0, 639, 479, 1);
            cleardevice();
            setviewport(v.left, v.top, v.right, v.bottom, v.clip);
            line(l.x1, l.y1, l.x2, l.y2);
            const double x1 = (double)l.x1 + v.left, y1 = (double)l.y1 + v.top;
            const double dx = (double)l.x2 - l.x1, dy = (double)l.y2 - l.y1;
            for (int y = 0; y < SCREEN_H; y++)
                for (int x = 0; x < SCREEN_W; x++) {
                    if (headless_pixel(x, y) != WHITE)
                        continue;
                    /* distance along the minor axis from the ideal line */
                    const double off = std::abs(dx) >= std::abs(dy)
                                           ? std::abs(y1 + (x - x1) * dy / dx - y)
                                           : std::abs(x1 + (y - y1) * dx / dy - x);
                    ASSERT_LE(off, 0.5 + 1e-6)
                        << "pixel (" << x << "," << y << ") of line (" << l.x1 << "," << l.y1
                        << ")-(" << l.x2 << "," << l.y2 << ") in viewport at (" << v.left << ","
                        << v.top << ")";
                }
        }
    setviewport(0, 0, 639, 479, 1);
    cleardevice();
    line(INT_MIN, 240, INT_MAX, 240);
    EXPECT_EQ(count_color(WHITE), 640) << "the horizontal line crosses the whole screen";
    cleardevice();
    line(-1000000, -500000, 1000000, 500000);
    EXPECT_EQ(pixel_is(0, 0, WHITE), "");
    EXPECT_EQ(pixel_is(639, 319, WHITE), "");
    EXPECT_EQ(count_color(WHITE), 640);
}

TEST_F(Screen, NothingIsWrittenOutsideTheScreenWithClippingOff)
{
    noise(3);
    const shot before = take();
    setviewport(600, 440, 639, 479, 0);
    line(0, 0, 100000, 100000);
    line(-700, -500, 1000, 10);
    bar(-100000, -100000, 100000, 100000);
    outtextxy(30, 30, "edge");
    rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    /* with clipping off, pixels outside the viewport are drawn */
    EXPECT_EQ(pixel_is(0, 0, WHITE), "") << "the bar covers the whole screen";
    setviewport(0, 0, 639, 479, 1);
    noise(3);
    EXPECT_EQ(differ(take(), before), "");
}

TEST_F(Screen, LinetoAndLinerelMoveThePositionLineAndMovetoDoNot)
{
    moveto(10, 20);
    line(100, 100, 200, 120);
    EXPECT_EQ(getx(), 10);
    EXPECT_EQ(gety(), 20);
    lineto(30, 20);
    EXPECT_EQ(getx(), 30);
    EXPECT_EQ(pixel_is(10, 20, WHITE), "");
    EXPECT_EQ(pixel_is(30, 20, WHITE), "");
    linerel(0, 5);
    EXPECT_EQ(getx(), 30);
    EXPECT_EQ(gety(), 25);
    EXPECT_EQ(pixel_is(30, 25, WHITE), "");
    moverel(-5, 1);
    EXPECT_EQ(getx(), 25);
    EXPECT_EQ(gety(), 26);
    EXPECT_EQ(pixel_is(25, 26, BLACK), "") << "moverel draws nothing";

    moveto(INT_MAX - 1, 0);
    moverel(10, 0);
    EXPECT_EQ(getx(), INT_MAX) << "the position saturates";
    moveto(INT_MIN + 1, 0);
    linerel(-10, 0);
    EXPECT_EQ(getx(), INT_MIN);
}

TEST_F(Screen, RectangleIsFourLines)
{
    const struct {
        int style, mode;
    } kinds[] = {{SOLID_LINE, COPY_PUT},
                 {DOTTED_LINE, COPY_PUT},
                 {DOTTED_LINE, XOR_PUT},
                 {SOLID_LINE, XOR_PUT}};
    for (auto &k : kinds) {
        noise(5);
        setlinestyle(k.style, 0, NORM_WIDTH);
        setwritemode(k.mode);
        setcolor(LIGHTMAGENTA);
        line(10, 20, 50, 20);
        line(50, 20, 50, 40);
        line(50, 40, 10, 40);
        line(10, 40, 10, 20);
        const shot want = take();
        noise(5);
        rectangle(10, 20, 50, 40);
        EXPECT_EQ(differ(take(), want), "") << "style " << k.style << " mode " << k.mode;
        setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
        setwritemode(COPY_PUT);
    }
    cleardevice();
    setcolor(WHITE);
    rectangle(10, 20, 50, 40);
    EXPECT_EQ(count_color(WHITE), 2 * 41 + 2 * 19) << "the outline only";
}

TEST_F(Screen, DottedLinesRepeatTwoOnTwoOffFromTheirFirstEnd)
{
    setlinestyle(DOTTED_LINE, 0, NORM_WIDTH);
    line(0, 0, 19, 0);
    line(19, 2, 0, 2);
    line(5, 10, 5, 29);
    for (int i = 0; i < 20; i++) {
        const int want = (i % 4) < 2 ? WHITE : BLACK;
        EXPECT_EQ(pixel_is(i, 0, want), "") << "rightwards, step " << i;
        EXPECT_EQ(pixel_is(19 - i, 2, want), "") << "leftwards, step " << i;
        EXPECT_EQ(pixel_is(5, 10 + i, want), "") << "downwards, step " << i;
    }
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    line(0, 4, 19, 4);
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(pixel_is(i, 4, WHITE), "") << "solid again";
}

TEST_F(Screen, ExclusiveOrTwiceRestoresEveryPixel)
{
    std::mt19937 rng(13);
    noise(17);
    const shot before = take();
    setwritemode(XOR_PUT);
    for (int style : {SOLID_LINE, DOTTED_LINE}) {
        setlinestyle(style, 0, NORM_WIDTH);
        for (int n = 0; n < 50; n++) {
            setcolor(1 + (int)(rng() % 15));
            const int x1 = (int)(rng() % 800) - 80, y1 = (int)(rng() % 600) - 60;
            const int x2 = (int)(rng() % 800) - 80, y2 = (int)(rng() % 600) - 60;
            line(x1, y1, x2, y2);
            line(x1, y1, x2, y2);
            ASSERT_EQ(differ(take(), before), "")
                << "line (" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ") style " << style;
        }
    }
    /* a cross-hair drawn twice in a clipping viewport */
    setcolor(WHITE);
    setviewport(80, 10, 613, 409, 1);
    line(200, -5, 200, 500);
    line(-5, 150, 600, 150);
    line(200, -5, 200, 500);
    line(-5, 150, 600, 150);
    EXPECT_EQ(differ(take(), before), "");
}

/* viewports */

TEST_F(Screen, ViewportOffsetsAndClipsDrawing)
{
    moveto(7, 8);
    setviewport(100, 50, 199, 99, 1);
    viewporttype v;
    getviewsettings(&v);
    EXPECT_EQ(v.left, 100);
    EXPECT_EQ(v.top, 50);
    EXPECT_EQ(v.right, 199);
    EXPECT_EQ(v.bottom, 99);
    EXPECT_EQ(v.clip, 1);
    EXPECT_EQ(getx(), 0) << "setviewport moves the position to the viewport's (0, 0)";
    EXPECT_EQ(gety(), 0);

    putpixel(0, 0, RED);
    putpixel(99, 49, RED);
    putpixel(100, 0, RED);
    putpixel(-1, 0, RED);
    EXPECT_EQ(pixel_is(100, 50, RED), "");
    EXPECT_EQ(pixel_is(199, 99, RED), "");
    EXPECT_EQ(pixel_is(200, 50, BLACK), "") << "clipped";
    EXPECT_EQ(pixel_is(99, 50, BLACK), "") << "clipped";
    EXPECT_EQ(getpixel(0, 0), RED);
    EXPECT_EQ(getpixel(99, 49), RED);

    line(-50, 10, 500, 10);
    EXPECT_EQ(pixel_is(99, 60, BLACK), "");
    EXPECT_EQ(pixel_is(100, 60, WHITE), "");
    EXPECT_EQ(pixel_is(199, 60, WHITE), "");
    EXPECT_EQ(pixel_is(200, 60, BLACK), "");

    setviewport(100, 50, 199, 99, 0);
    line(-50, 20, 500, 20);
    EXPECT_EQ(pixel_is(50, 70, WHITE), "") << "clipping off draws outside the viewport";
    EXPECT_EQ(pixel_is(600, 70, WHITE), "");
}

TEST_F(Screen, ClearingFillsWithTheBackgroundAndHomesThePosition)
{
    noise(19);
    shot want = take();
    for (int y = 10; y <= 14; y++)
        for (int x = 10; x <= 19; x++)
            want[y * SCREEN_W + x] = CYAN;
    setbkcolor(CYAN);
    setviewport(10, 10, 19, 14, 0); /* clears the viewport even with clipping off */
    moveto(3, 3);
    clearviewport();
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 0);
    EXPECT_EQ(differ(take(), want), "") << "clearviewport clears the viewport only";
    moveto(3, 3);
    cleardevice();
    EXPECT_EQ(count_color(CYAN), SCREEN_W * SCREEN_H);
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 0);
}

/* bar */

TEST_F(Screen, BarFillsBothCornersInclusive)
{
    const struct {
        int l, t, r, b;
    } bars[] = {{10, 10, 20, 15},
                {20, 15, 10, 10},
                {5, 5, 5, 5},
                {630, 470, 700, 500},
                /* either end on either half of a screen byte */
                {11, 3, 18, 4},
                {12, 3, 19, 4},
                {13, 3, 14, 3},
                {6, 3, 6, 3}};
    for (auto &b : bars) {
        noise(23);
        const shot before = take();
        setfillstyle(SOLID_FILL, YELLOW);
        bar(b.l, b.t, b.r, b.b);
        const int x0 = std::min(b.l, b.r), x1 = std::max(b.l, b.r);
        const int y0 = std::min(b.t, b.b), y1 = std::max(b.t, b.b);
        for (int y = 0; y < SCREEN_H; y++)
            for (int x = 0; x < SCREEN_W; x++) {
                const bool in = x >= x0 && x <= x1 && y >= y0 && y <= y1;
                ASSERT_EQ(pixel_is(x, y, in ? (int)YELLOW : before[y * SCREEN_W + x]), "")
                    << "bar (" << b.l << "," << b.t << ")-(" << b.r << "," << b.b << ")";
            }
    }
}

TEST_F(Screen, BarUsesTheFillNotTheLineSettings)
{
    setbkcolor(BLUE);
    setfillstyle(EMPTY_FILL, RED);
    setwritemode(XOR_PUT);
    setcolor(GREEN);
    noise(29);
    bar(0, 0, 9, 9);
    bar(0, 0, 9, 9);
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++)
            ASSERT_EQ(pixel_is(x, y, BLUE), "")
                << "the empty pattern fills with the background, twice in XOR mode too";

    setfillstyle(SOLID_FILL, LIGHTRED);
    setviewport(100, 100, 109, 104, 1);
    bar(-5, -5, 50, 50);
    EXPECT_EQ(pixel_is(100, 100, LIGHTRED), "");
    EXPECT_EQ(pixel_is(109, 104, LIGHTRED), "");
    EXPECT_NE(headless_pixel(110, 104), LIGHTRED) << "clipped to the viewport";
    EXPECT_NE(headless_pixel(109, 105), LIGHTRED) << "clipped to the viewport";
}

/* text */

TEST_F(Screen, TextMetricsAreEightPixelsACharacter)
{
    EXPECT_EQ(textwidth(""), 0);
    EXPECT_EQ(textwidth("M"), 8);
    EXPECT_EQ(textwidth("filename.ext"), 96);
    EXPECT_EQ(textheight("M"), 8);
    EXPECT_EQ(textheight("gH"), 8);
}

TEST_F(Screen, TextDrawsOnlyTheGlyphsSetPixels)
{
    noise(31);
    const shot before = take();
    setcolor(LIGHTGREEN);
    const char *text = "Ag0~";
    outtextxy(101, 53, text);
    for (int k = 0; text[k]; k++) {
        const unsigned char *g = font_glyph((unsigned char)text[k]);
        for (int row = 0; row < 8; row++)
            for (int col = 0; col < 8; col++) {
                const int x = 101 + 8 * k + col, y = 53 + row;
                const int want =
                    (g[row] >> (7 - col)) & 1 ? (int)LIGHTGREEN : before[y * SCREEN_W + x];
                ASSERT_EQ(pixel_is(x, y, want), "") << "character '" << text[k] << "'";
            }
    }
    shot changed = take();
    for (int y = 53; y < 61; y++)
        for (int x = 101; x < 101 + 32; x++)
            changed[y * SCREEN_W + x] = before[y * SCREEN_W + x];
    EXPECT_EQ(differ(changed, before), "") << "nothing outside the text's cells";
}

TEST_F(Screen, OuttextAdvancesAndOuttextxyDoesNot)
{
    moveto(10, 20);
    outtext("abc");
    EXPECT_EQ(getx(), 34);
    EXPECT_EQ(gety(), 20);
    outtext("d");
    const shot two_calls = take();
    cleardevice();
    outtextxy(10, 20, "abcd");
    EXPECT_EQ(differ(take(), two_calls), "") << "outtext continues where it stopped";
    moveto(1, 2);
    outtextxy(100, 100, "xyz");
    EXPECT_EQ(getx(), 1);
    EXPECT_EQ(gety(), 2);

    setviewport(50, 60, 300, 300, 1);
    moveto(0, 0);
    outtext("Axa");
    EXPECT_EQ(getx(), 24) << "the position stays relative to the viewport";
}

/* Text cut by a viewport shows exactly the pixels of the uncut text that
 * fall inside it. */
TEST_F(Screen, TextIsClippedAtThePixel)
{
    const struct {
        int x, y;
    } places[] = {{-3, -2}, {-13, 4}, {5, -7}, {90, 30}, {-8, 0}, {0, 35}, {-200, 5}};
    for (auto &p : places) {
        setviewport(0, 0, 639, 479, 1);
        cleardevice();
        outtextxy(100 + p.x, 100 + p.y, "Clip@me_");
        shot want = take();
        for (int y = 0; y < SCREEN_H; y++)
            for (int x = 0; x < SCREEN_W; x++)
                if (x < 100 || x > 139 || y < 100 || y > 139)
                    want[y * SCREEN_W + x] = BLACK;
        cleardevice();
        setviewport(100, 100, 139, 139, 1);
        outtextxy(p.x, p.y, "Clip@me_");
        EXPECT_EQ(differ(take(), want), "") << "text at (" << p.x << "," << p.y << ")";
    }
}

TEST_F(Screen, EveryPrintableCharacterHasItsOwnGlyph)
{
    const unsigned char *blank = font_glyph(' ');
    for (int row = 0; row < 8; row++)
        EXPECT_EQ(blank[row], 0) << "space is blank";
    for (int c = 33; c < 127; c++) {
        EXPECT_NE(memcmp(font_glyph((unsigned char)c), blank, 8), 0)
            << "'" << (char)c << "' has no pixels";
        for (int d = 33; d < c; d++)
            EXPECT_NE(memcmp(font_glyph((unsigned char)c), font_glyph((unsigned char)d), 8), 0)
                << "'" << (char)c << "' looks like '" << (char)d << "'";
        for (int row = 0; row < 8; row++)
            EXPECT_EQ(font_glyph((unsigned char)c)[row] & 0x83, 0)
                << "'" << (char)c << "' row " << row << " leaves columns 0, 6 and 7 free";
    }
    EXPECT_EQ(memcmp(font_glyph(200), blank, 8), 0) << "codes without a glyph show blank";
}

/* saved images */

TEST_F(Screen, CopyPutGivesTheSavedBlockBack)
{
    EXPECT_EQ(imagesize(92, 92, 108, 108), imagesize(0, 0, 16, 16));
    EXPECT_GE(imagesize(92, 92, 108, 108), 17u * 17u);
    /* edges on either half of a screen byte */
    for (int left : {100, 101})
        for (int right : {250, 251}) {
            noise(37);
            const shot before = take();
            std::vector<unsigned char> block(imagesize(left, 100, right, 125));
            getimage(left, 100, right, 125, block.data());
            setfillstyle(SOLID_FILL, RED);
            bar(90, 90, 300, 200);
            putimage(left, 100, block.data(), COPY_PUT);
            shot after = take();
            for (int y = 100; y <= 125; y++)
                for (int x = left; x <= right; x++)
                    ASSERT_EQ(after[y * SCREEN_W + x], before[y * SCREEN_W + x])
                        << "pixel (" << x << "," << y << ") of " << left << ".." << right;
            EXPECT_EQ(pixel_is(left - 1, 100, RED), "") << "nothing beyond the block";
            EXPECT_EQ(pixel_is(right + 1, 125, RED), "");
            EXPECT_EQ(pixel_is(left, 126, RED), "");
        }
}

TEST_F(Screen, ImageOperationsCombinePixelByPixel)
{
    /* one image row holding every colour, put over a row of one colour */
    for (int c = 0; c < 16; c++)
        putpixel(c, 0, c);
    std::vector<unsigned char> block(imagesize(0, 0, 15, 0));
    getimage(0, 0, 15, 0, block.data());
    const struct {
        int op;
        int (*want)(int dst, int src);
    } ops[] = {
        {COPY_PUT, [](int, int s) { return s; }},
        {XOR_PUT, [](int d, int s) { return d ^ s; }},
        {OR_PUT, [](int d, int s) { return d | s; }},
        {AND_PUT, [](int d, int s) { return d & s; }},
        {NOT_PUT, [](int, int s) { return ~s & 15; }},
    };
    /* at an odd column too: the screen holds two pixels a byte, so the
     * image's first and last pixels then fall on half bytes */
    for (auto &o : ops)
        for (int at : {0, 1})
            for (int under : {0, 7, 10, 15}) {
                setfillstyle(SOLID_FILL, under);
                bar(0, 10, 17, 10);
                putimage(at, 10, block.data(), o.op);
                for (int c = 0; c < 16; c++)
                    ASSERT_EQ(pixel_is(at + c, 10, o.want(under, c)), "")
                        << "op " << o.op << " of colour " << c << " over " << under << " at " << at;
                ASSERT_EQ(pixel_is(at == 0 ? 16 : 0, 10, under), "") << "beside the image";
            }
}

TEST_F(Screen, OrPutOfAFigureLeavesTheScreenWhereTheImageIsBlack)
{
    setcolor(YELLOW);
    line(92, 100, 108, 100);
    line(100, 92, 100, 108);
    std::vector<unsigned char> marker(imagesize(92, 92, 108, 108));
    getimage(92, 92, 108, 108, marker.data());
    noise(41);
    const shot before = take();
    putimage(300 - 8, 200 - 8, marker.data(), OR_PUT);
    for (int y = 192; y <= 208; y++)
        for (int x = 292; x <= 308; x++) {
            const int under = before[y * SCREEN_W + x];
            const bool figure = x == 300 || y == 200;
            ASSERT_EQ(pixel_is(x, y, figure ? under | YELLOW : under), "");
        }
    /* put twice with XOR: the screen is as before */
    putimage(10, 10, marker.data(), XOR_PUT);
    putimage(10, 10, marker.data(), XOR_PUT);
    putimage(300 - 8, 200 - 8, marker.data(), XOR_PUT);
    shot after = take();
    for (int y = 192; y <= 208; y++)
        for (int x = 292; x <= 308; x++) {
            const bool figure = x == 300 || y == 200;
            const int under = before[y * SCREEN_W + x];
            ASSERT_EQ(pixel_is(x, y, figure ? (under | YELLOW) ^ YELLOW : under), "");
        }
}

TEST_F(Screen, ImagesAcrossTheScreenEdgeAreCutSafely)
{
    noise(43);
    const shot before = take();
    /* a block half off the screen: the off-screen part reads as black */
    std::vector<unsigned char> block(imagesize(-10, -10, 9, 9));
    getimage(-10, -10, 9, 9, block.data());
    cleardevice();
    putimage(100, 100, block.data(), COPY_PUT);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++) {
            const int want =
                x >= 10 && y >= 10 ? before[(y - 10) * SCREEN_W + (x - 10)] : (int)BLACK;
            ASSERT_EQ(pixel_is(100 + x, 100 + y, want), "");
        }
    /* put partly or wholly off the screen: only the visible part lands */
    putimage(630, 470, block.data(), COPY_PUT);
    EXPECT_EQ(pixel_is(639, 479, BLACK), "");
    putimage(INT_MAX - 5, INT_MIN, block.data(), COPY_PUT);
    putimage(-15, -15, block.data(), COPY_PUT);
    EXPECT_EQ(pixel_is(0, 0, before[5 * SCREEN_W + 5]), "");
    /* in a clipping viewport a put is cut at the viewport */
    setfillstyle(SOLID_FILL, WHITE);
    bar(0, 0, 639, 479);
    setviewport(100, 100, 104, 104, 1);
    putimage(-10, -10, block.data(), COPY_PUT);
    for (int y = 95; y < 115; y++)
        for (int x = 95; x < 115; x++) {
            const bool in = x >= 100 && x <= 104 && y >= 100 && y <= 104;
            /* viewport pixel (x, y) holds image pixel (x + 10, y + 10) */
            const int want = in ? before[(y - 100) * SCREEN_W + (x - 100)] : (int)WHITE;
            ASSERT_EQ(pixel_is(x, y, want), "");
        }
}

TEST_F(Screen, ImagesTooLargeToDescribeAreRefused)
{
    EXPECT_EQ(imagesize(INT_MIN, 0, INT_MAX, 0), 0u);
    EXPECT_EQ(graphresult(), grError);
    unsigned char guard[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    getimage(0, INT_MIN, 0, INT_MAX, guard);
    EXPECT_EQ(graphresult(), grError);
    EXPECT_EQ(guard[0], 1) << "nothing is written for a refused block";
    EXPECT_EQ(imagesize(0, 0, 639, 479), imagesize(639, 479, 0, 0));
}

/* console */

TEST_F(Screen, GetchGivesPlainKeysAndExtendedKeysInTwoCodes)
{
    headless_push_key('a');
    headless_push_key(KEY_UP);
    headless_push_key(13);
    headless_push_raw(0);
    headless_push_raw(83);
    EXPECT_TRUE(kbhit());
    const int want[] = {'a', 0, 72, 13, 0, 83};
    for (int w : want)
        EXPECT_EQ(getch(), w);
    EXPECT_FALSE(kbhit());
}

TEST_F(Screen, UngetchHoldsOneKeyInFrontOfTheQueue)
{
    headless_push_key('x');
    EXPECT_EQ(ungetch(13), 13);
    EXPECT_EQ(ungetch('y'), -1) << "only one key can be pushed back";
    EXPECT_EQ(getch(), 13);
    EXPECT_EQ(getch(), 'x');
    EXPECT_FALSE(kbhit());
    EXPECT_EQ(ungetch(27), 27);
    EXPECT_TRUE(kbhit());
    headless_clear_keys();
    EXPECT_FALSE(kbhit()) << "clearing forgets the pushed-back key too";
}

int starved_calls;

TEST_F(Screen, AStarvedHookMayFeedTheQueue)
{
    starved_calls = 0;
    headless_on_starved([] {
        starved_calls++;
        headless_push_key(27);
    });
    EXPECT_EQ(getch(), 27);
    EXPECT_EQ(getch(), 27);
    EXPECT_EQ(starved_calls, 2);
    headless_on_starved(nullptr);
}

TEST_F(Screen, GetchOnAnEmptyQueueAborts)
{
    EXPECT_DEATH(getch(), "headless key queue is empty");
    headless_on_starved([] {});
    EXPECT_DEATH(getch(), "headless key queue is empty");
    headless_on_starved(nullptr);
}

TEST_F(Screen, DelayIsRecordedNotSlept)
{
    delay(1500);
    delay(0);
    delay(250);
    EXPECT_EQ(headless_delay_count(), 3);
    EXPECT_EQ(headless_delay_at(0), 1500u);
    EXPECT_EQ(headless_delay_at(1), 0u);
    EXPECT_EQ(headless_delay_at(2), 250u);
    EXPECT_EQ(headless_delay_total(), 1750ul);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(headless_delay_count(), 3) << "graphics start-up keeps the console's records";
    headless_clear_delays();
    EXPECT_EQ(headless_delay_total(), 0ul);
}

TEST_F(Screen, ThePngHoldsThePaletteColours)
{
    for (int c = 0; c < 16; c++) {
        setfillstyle(SOLID_FILL, c);
        bar(c * 40, 0, c * 40 + 39, 479);
    }
    const ScratchDir scratch("gfx_tests");
    const std::string path = scratch.file("gfx_palette.png");
    ASSERT_EQ(headless_write_png(path.c_str()), 0);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
    ASSERT_EQ(image.width, (unsigned)SCREEN_W);
    ASSERT_EQ(image.height, (unsigned)SCREEN_H);
    for (int c = 0; c < 16; c++)
        for (int y : {0, 479})
            for (int x : {c * 40, c * 40 + 39}) {
                const unsigned char *p = &rgb[(y * SCREEN_W + x) * 3];
                EXPECT_TRUE(p[0] == palette[c][0] && p[1] == palette[c][1] && p[2] == palette[c][2])
                    << "pixel (" << x << "," << y << ") colour " << c << " is " << (int)p[0] << ","
                    << (int)p[1] << "," << (int)p[2];
            }
    const std::string nowhere = scratch.file("no-such-dir/x.png");
    EXPECT_EQ(headless_write_png(nowhere.c_str()), -1);
}

/* A picture written over a longer file leaves the picture alone, byte for
 * byte as it is written to a new file; a non-file (a character device) is
 * written without being cut. */
TEST_F(Screen, APngWrittenOverALongerFileLeavesNothingOfIt)
{
    line(0, 0, 639, 479);
    const ScratchDir scratch("gfx_tests");
    const std::string fresh = scratch.file("gfx_fresh.png");
    const std::string over = scratch.file("gfx_over.png");
    ASSERT_EQ(headless_write_png(fresh.c_str()), 0);
    FILE *f = fopen(over.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 400000; i++)
        fputc('x', f);
    ASSERT_EQ(fclose(f), 0);
    ASSERT_EQ(headless_write_png(over.c_str()), 0);
    auto bytes = [](const std::string &path) {
        std::string s;
        FILE *in = fopen(path.c_str(), "rb");
        for (int c; in && (c = getc(in)) != EOF;)
            s += (char)c;
        if (in)
            fclose(in);
        return s;
    };
    EXPECT_EQ(bytes(over), bytes(fresh));
    EXPECT_EQ(headless_write_png("/dev/null"), 0);
}

} // namespace
