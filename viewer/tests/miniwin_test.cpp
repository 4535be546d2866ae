/* MINIWIN on the headless screen: geometry and its limits, the result
 * codes, the drawn window, and the screen put back after the window. Run in
 * the sanitizer build too, where a block w_close misses shows as a leak. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx.h"
#include "headless.h"
#include "records.h"
#include "viewer_reset.h"

namespace
{

/* every pixel of the screen, row by row */
std::vector<int> snapshot()
{
    std::vector<int> px;
    px.reserve((getmaxx() + 1) * (getmaxy() + 1));
    for (int y = 0; y <= getmaxy(); y++)
        for (int x = 0; x <= getmaxx(); x++)
            px.push_back(headless_pixel(x, y));
    return px;
}

/* "" when equal, else the first differing pixel with both colours */
std::string first_difference(const std::vector<int> &want, const std::vector<int> &got)
{
    int w = getmaxx() + 1;
    for (size_t i = 0; i < want.size(); i++)
        if (want[i] != got[i])
            return "pixel (" + std::to_string(i % w) + ", " + std::to_string(i / w) + ") is " +
                   std::to_string(got[i]) + ", was " + std::to_string(want[i]);
    return "";
}

class MiniwinTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(start_screen(), grOk);
        setfillstyle(EMPTY_FILL, getbkcolor());
        setcolor(WHITE);
    }
    void TearDown() override
    {
        closegraph();
    }

    /* a picture in every colour, so that a pixel put back wrong shows */
    static void paint_pattern()
    {
        for (int y = 0; y <= getmaxy(); y++)
            for (int x = 0; x <= getmaxx(); x++)
                putpixel(x, y, (x / 3 + y / 2) % 16);
    }
};

struct SizeCase {
    std::vector<const char *> lines;
    int16_t width, height;
};

TEST_F(MiniwinTest, SizeFollowsWidestLineAndLineCount)
{
    const SizeCase cases[] = {
        {{}, 6, 3},
        {{"abc"}, 3 * 8 + 6, 3 + 11},
        {{"a", "abcd", ""}, 4 * 8 + 6, 3 + 3 * 11},
        {{"abcd", "ab"}, 4 * 8 + 6, 3 + 2 * 11},
    };
    for (const SizeCase &c : cases) {
        std::vector<const char *> lines = c.lines;
        lines.push_back(nullptr);
        int16_t mx = -1, my = -1;
        EXPECT_EQ(w_getsize(lines.data(), &mx, &my), 1);
        EXPECT_EQ(getlinesnb(lines.data()), (int16_t)c.lines.size());
        EXPECT_EQ(mx, c.width) << c.lines.size() << " lines";
        EXPECT_EQ(my, c.height) << c.lines.size() << " lines";
    }
}

TEST_F(MiniwinTest, SizeBeyondScreenIsRefused)
{
    std::string wide(80, 'W'); /* 640 + 6 pixels */
    const char *one[] = {wide.c_str(), nullptr};
    int16_t mx, my;
    EXPECT_EQ(w_getsize(one, &mx, &my), 0);

    /* long enough to wrap a 16-bit width back into range */
    std::string huge(8190, 'W');
    const char *big[] = {huge.c_str(), nullptr};
    EXPECT_EQ(w_getsize(big, &mx, &my), 0);
    EXPECT_EQ(w_create(0, 0, big), nullptr);
    EXPECT_EQ(winerror, 2);

    std::vector<const char *> tall(44, "x"); /* 3 + 44 * 11 = 487 rows */
    tall.push_back(nullptr);
    EXPECT_EQ(w_getsize(tall.data(), &mx, &my), 0);
    EXPECT_EQ(w_create(0, 0, tall.data()), nullptr);
    EXPECT_EQ(winerror, 2);
}

TEST_F(MiniwinTest, WindowMayEndOnLastColumnAndRowButNotBeyond)
{
    const char *lines[] = {"edge", nullptr};
    int16_t w, h;
    ASSERT_EQ(w_getsize(lines, &w, &h), 1);
    const int16_t right = (int16_t)(getmaxx() - w), bottom = (int16_t)(getmaxy() - h);

    struct {
        int16_t x, y;
        bool fits;
    } cases[] = {
        {right, bottom, true},
        {(int16_t)(right + 1), 0, false},
        {0, (int16_t)(bottom + 1), false},
        {-1, 0, false},
        {0, -1, false},
    };
    for (auto &c : cases) {
        winerror = -1;
        WIN *win = w_create(c.x, c.y, lines);
        if (c.fits) {
            ASSERT_NE(win, nullptr) << "at (" << c.x << ", " << c.y << ")";
            EXPECT_EQ(winerror, 0);
            EXPECT_EQ(win->xmax, getmaxx());
            EXPECT_EQ(win->ymax, getmaxy());
            EXPECT_EQ(win->onscreen, 0);
            EXPECT_EQ(win->bitmap, nullptr);
        } else {
            EXPECT_EQ(win, nullptr) << "at (" << c.x << ", " << c.y << ")";
            EXPECT_EQ(winerror, 2) << "at (" << c.x << ", " << c.y << ")";
        }
        w_close(win);
    }
}

TEST_F(MiniwinTest, WindowKeepsItsOwnLineTable)
{
    const char *lines[] = {"one", "two", nullptr};
    WIN *win = w_create(100, 100, lines);
    ASSERT_NE(win, nullptr);
    lines[1] = "changed";
    EXPECT_STREQ(win->lines[0], "one");
    EXPECT_STREQ(win->lines[1], "two");
    EXPECT_EQ(win->lines[2], nullptr);
    w_close(win);
}

TEST_F(MiniwinTest, ShowDrawsFrameClearedInteriorAndText)
{
    paint_pattern();
    const std::vector<int> before = snapshot();
    const char *lines[] = {"MM", "", "Wide line", nullptr};
    WIN *win = w_create(100, 100, lines);
    ASSERT_NE(win, nullptr);
    ASSERT_EQ(w_show(win), 1);
    EXPECT_EQ(winerror, 0);
    EXPECT_EQ(win->onscreen, 1);
    const std::vector<int> shown = snapshot();

    /* what the interior should hold: the lines on a clear background */
    cleardevice();
    for (int i = 0; lines[i]; i++)
        outtextxy(win->xmin + 3, win->ymin + 3 + i * 11, lines[i]);
    const std::vector<int> text = snapshot();

    const int w = getmaxx() + 1;
    int wrong = 0;
    for (int y = 0; y <= getmaxy(); y++)
        for (int x = 0; x <= getmaxx(); x++) {
            int want;
            if (x < win->xmin || x > win->xmax || y < win->ymin || y > win->ymax)
                want = before[y * w + x];
            else if (x == win->xmin || x == win->xmax || y == win->ymin || y == win->ymax)
                want = WHITE;
            else
                want = text[y * w + x];
            if (shown[y * w + x] != want && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << shown[y * w + x]
                              << ", want " << want;
        }
    EXPECT_EQ(wrong, 0) << "pixels wrong";

    for (int y = 0; y <= getmaxy(); y++)
        for (int x = 0; x <= getmaxx(); x++)
            putpixel(x, y, shown[y * w + x]);
    w_close(win);
    EXPECT_EQ(first_difference(before, snapshot()), "");
}

TEST_F(MiniwinTest, EmptyTableGivesEmptyFramedBox)
{
    const char *lines[] = {nullptr};
    WIN *win = w_create(50, 60, lines);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->xmax - win->xmin, 6);
    EXPECT_EQ(win->ymax - win->ymin, 3);
    w_show(win);
    for (int x = 50; x <= 56; x++)
        for (int y = 60; y <= 63; y++) {
            bool edge = x == 50 || x == 56 || y == 60 || y == 63;
            EXPECT_EQ(headless_pixel(x, y), edge ? WHITE : getbkcolor())
                << "pixel (" << x << ", " << y << ")";
        }
    w_close(win);
}

TEST_F(MiniwinTest, ShowRefusesShownWindowAndNoWindow)
{
    const char *lines[] = {"x", nullptr};
    WIN *win = w_create(10, 10, lines);
    ASSERT_NE(win, nullptr);
    ASSERT_EQ(w_show(win), 1);
    void *block = win->bitmap;

    paint_pattern();
    const std::vector<int> before = snapshot();
    EXPECT_EQ(w_show(win), 0);
    EXPECT_EQ(winerror, 3);
    EXPECT_EQ(win->bitmap, block);
    EXPECT_EQ(first_difference(before, snapshot()), "") << "second w_show drew";

    EXPECT_EQ(w_show(nullptr), 0);
    EXPECT_EQ(winerror, 4);
    w_close(win);
}

TEST_F(MiniwinTest, ScreenComesBackAfterEveryWayOff)
{
    const char *lines[] = {"Internal", "values: 1.5", nullptr};
    paint_pattern();
    const std::vector<int> before = snapshot();

    WIN *win = w_create(200, 150, lines);
    ASSERT_NE(win, nullptr);
    w_show(win);
    w_remove(win);
    EXPECT_EQ(win->onscreen, 0);
    EXPECT_EQ(first_difference(before, snapshot()), "") << "after w_remove";

    /* shown again and closed: no block may be lost on the way */
    ASSERT_EQ(w_show(win), 1);
    w_close(win);
    EXPECT_EQ(first_difference(before, snapshot()), "") << "after w_close";

    WIN *never = w_create(200, 150, lines);
    ASSERT_NE(never, nullptr);
    w_close(never);
    EXPECT_EQ(first_difference(before, snapshot()), "") << "closing a window never shown";
    w_close(nullptr);
}

TEST_F(MiniwinTest, GrownStringIsCutAtWindowEdge)
{
    char value[40] = "1.5";
    const char *lines[] = {"x = ", value, nullptr};
    paint_pattern();
    const std::vector<int> before = snapshot();
    WIN *win = w_create(300, 200, lines);
    ASSERT_NE(win, nullptr);
    w_show(win);
    const int16_t xmax = win->xmax;

    strcpy(value, "1234567890123456789012345");
    w_refresh(win);
    EXPECT_EQ(win->xmax, xmax) << "the window grew";

    const std::vector<int> after = snapshot();
    const int w = getmaxx() + 1;
    for (int y = 0; y <= getmaxy(); y++)
        for (int x = xmax + 1; x <= getmaxx(); x++)
            ASSERT_EQ(after[y * w + x], before[y * w + x])
                << "pixel (" << x << ", " << y << ") outside the window changed";
    /* the new digits reach the frame: some glyph pixel in the last cell */
    bool ink = false;
    for (int y = 200 + 3 + 11; y < 200 + 3 + 11 + 8; y++)
        for (int x = xmax - 8; x < xmax; x++)
            ink |= after[y * w + x] == WHITE;
    EXPECT_TRUE(ink) << "the grown line is not drawn up to the edge";

    w_close(win);
    EXPECT_EQ(first_difference(before, snapshot()), "");
}

TEST_F(MiniwinTest, RefreshLeavesCallersViewport)
{
    const char *lines[] = {"abc", nullptr};
    const viewporttype views[] = {
        {0, 0, getmaxx(), getmaxy(), 0},
        {0, 0, getmaxx(), getmaxy(), 1},
        {20, 30, 400, 300, 1},
    };
    for (const viewporttype &v : views) {
        setviewport(v.left, v.top, v.right, v.bottom, v.clip);
        WIN *win = w_create(100, 100, lines);
        ASSERT_NE(win, nullptr);
        w_show(win);
        w_refresh(win);
        viewporttype got;
        getviewsettings(&got);
        EXPECT_EQ(got.left, v.left);
        EXPECT_EQ(got.top, v.top);
        EXPECT_EQ(got.right, v.right);
        EXPECT_EQ(got.bottom, v.bottom);
        EXPECT_EQ(got.clip, v.clip);
        w_close(win);
    }
}

} // namespace
