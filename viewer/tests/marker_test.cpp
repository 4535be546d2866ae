/* MARKER on the headless screen: the figure table, the captured images and
 * the occupancy table with its wrap-around and its limits. */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pixels.h"
#include "records.h"

namespace
{

class MarkerTable : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        gr_init();
        markers_init();
        gr_clear();
    }
};

/* the figures as drawn around their centre, 7 x 7, '#' a drawn pixel */
const char *const figures[5][7] = {
    {"...#...", "..#.#..", ".#...#.", "#.....#", ".#...#.", "..#.#..", "...#..."},
    {"#######", "#.....#", "#.....#", "#.....#", "#.....#", "#.....#", "#######"},
    {".#####.", ".#...#.", "#.....#", "#.....#", "#.....#", ".#...#.", ".#####."},
    {"...#...", "...#...", "...#...", "#######", "...#...", "...#...", "...#..."},
    {"...#...", "..###..", ".#.#.#.", "#######", ".#.#.#.", "..###..", "...#..."},
};

/* "" when the screen around (cx, cy) shows exactly figure nb in `color`
 * on `ground`, with nothing else within 11 pixels */
std::string figure_diff(int cx, int cy, int nb, int color = WHITE, int ground = BLACK)
{
    for (int dy = -11; dy <= 11; dy++)
        for (int dx = -11; dx <= 11; dx++) {
            bool set =
                dx >= -3 && dx <= 3 && dy >= -3 && dy <= 3 && figures[nb][dy + 3][dx + 3] == '#';
            int want = set ? color : ground, got = headless_pixel(cx + dx, cy + dy);
            if (got != want)
                return "figure " + std::to_string(nb) + ": " +
                       pixel_diff(cx + dx, cy + dy, want, got);
        }
    return "";
}

TEST_F(MarkerTable, FiguresAreDrawnFromTheTable)
{
    for (int nb = 0; nb < 5; nb++) {
        cleardevice();
        marker_draw(40, 50, (int16_t)nb);
        EXPECT_EQ(figure_diff(40, 50, nb), "");
        EXPECT_EQ(getx(), 37) << "ends on the last vertex, figure " << nb;
        EXPECT_EQ(gety(), 50);
    }
}

TEST_F(MarkerTable, EndRecordAndOutOfRangeNumbersDrawNothing)
{
    for (int16_t nb : {5, 6, -1, 200}) {
        marker_draw(40, 50, nb);
        Snapshot shot;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++)
                ASSERT_EQ(shot.at(x, y), BLACK)
                    << "record " << nb << ": " << pixel_diff(x, y, BLACK, shot.at(x, y));
    }
}

TEST_F(MarkerTable, ImagesShowTheFigureOverWhatIsThere)
{
    ASSERT_EQ(mark_nb, 5);
    for (int m = 1; m <= 5; m++) {
        cleardevice();
        EXPECT_EQ(print_marker(100, 100, (int16_t)m), 1);
        EXPECT_EQ(figure_diff(100, 100, m - 1), "") << "image of marker " << m;

        /* OR: the ground shows through, figure pixels become the figure's colour */
        gr_clear();
        setfillstyle(SOLID_FILL, BLUE);
        bar(0, 0, 639, 479);
        moveto(7, 9);
        EXPECT_EQ(print_marker(100, 100, (int16_t)m), 1);
        EXPECT_EQ(figure_diff(100, 100, m - 1, WHITE, BLUE), "")
            << "marker " << m << " over a ground";
        EXPECT_EQ(getx(), 7) << "the current position stays";
        EXPECT_EQ(gety(), 9);
        gr_clear();
    }
}

TEST_F(MarkerTable, InvalidMarkerNumbersDrawNothing)
{
    for (int16_t m : {(int16_t)0, (int16_t)-1, (int16_t)(mark_nb + 1)}) {
        EXPECT_EQ(print_marker(40, 40, m), 0) << "marker " << m;
        EXPECT_EQ(figure_diff(40, 40, 0, BLACK, BLACK), "") << "marker " << m;
    }
    EXPECT_EQ(print_marker(40, 40, 1), 1) << "the refused calls recorded nothing";
}

struct Pair {
    const char *what;
    int16_t x1, y1, m1, x2, y2, m2;
    int16_t second; /* print_marker's answer for the second position */
};

TEST_F(MarkerTable, SecondMarkerOnATakenBlockIsRefused)
{
    const Pair cases[] = {
        {"same spot", 40, 40, 1, 40, 40, 1, 0},
        {"same 2 x 2 block, other marker", 40, 40, 2, 41, 41, 5, 0},
        {"next block", 40, 40, 1, 42, 40, 1, 1},
        {"same block code, next cell", 5, 5, 1, 37, 5, 1, 1},
        {"wraps from large coordinates", 5, 5, 1, 1029, 517, 3, 0},
        {"wraps from negative coordinates", 5, 5, 1, -1019, -507, 3, 0},
        {"block coding as 0 is never recorded", 32, 33, 1, 32, 33, 1, 1},
        {"origin block", 0, 0, 1, 1, 1, 2, 1},
        {"negative origin block", -32, -31, 1, -32, -31, 1, 1},
        {"last cell of the table", 32767, 32767, 1, 32766, 32766, 2, 0},
        {"most negative position", -32768, -32768, 1, -32768, -32767, 1, 1},
    };
    for (const auto &c : cases) {
        markers_clear();
        EXPECT_EQ(print_marker(c.x1, c.y1, c.m1), 1) << c.what << ": first";
        EXPECT_EQ(print_marker(c.x2, c.y2, c.m2), c.second) << c.what << ": second";
    }
}

TEST_F(MarkerTable, FullCellLetsEveryFurtherMarkerThrough)
{
    /* cell (1, 1) holds 8 slots: blocks (34 + 2j, 34) fill them */
    for (int j = 0; j < 8; j++)
        ASSERT_EQ(print_marker((int16_t)(34 + 2 * j), 34, 1), 1) << "block " << j;
    for (int call = 0; call < 3; call++)
        EXPECT_EQ(print_marker(50, 34, 1), 1) << "ninth block, call " << call;
    for (int j = 0; j < 8; j++)
        EXPECT_EQ(print_marker((int16_t)(35 + 2 * j), 35, 2), 0) << "recorded block " << j;
    EXPECT_EQ(print_marker(40, 66, 1), 1) << "the cell below is free";
}

/* A spot a full cell lets through is asked again and again on a long curve;
 * the image stands there after the first call, and each call still draws
 * the figure asked for where it is asked. */
TEST_F(MarkerTable, RepeatedSpotsShowEveryFigureAskedFor)
{
    const auto fill_cell = [] {
        for (int j = 0; j < 8; j++)
            ASSERT_EQ(print_marker((int16_t)(34 + 2 * j), 34, 1), 1) << "block " << j;
    };
    fill_cell();
    cleardevice();
    for (int call = 0; call < 3; call++) {
        EXPECT_EQ(print_marker(50, 50, 2), 1) << "call " << call;
        EXPECT_EQ(figure_diff(50, 50, 1), "") << "call " << call;
    }

    /* another figure on the same spot shows over the first */
    EXPECT_EQ(print_marker(50, 50, 4), 1);
    for (int dy = -3; dy <= 3; dy++)
        for (int dx = -3; dx <= 3; dx++) {
            bool set = figures[1][dy + 3][dx + 3] == '#' || figures[3][dy + 3][dx + 3] == '#';
            int want = set ? WHITE : BLACK;
            EXPECT_EQ(headless_pixel(50 + dx, 50 + dy), want)
                << "square and plus: "
                << pixel_diff(50 + dx, 50 + dy, want, headless_pixel(50 + dx, 50 + dy));
        }

    /* a page cleared with its table draws it anew */
    gr_clear();
    fill_cell();
    cleardevice();
    EXPECT_EQ(print_marker(50, 50, 2), 1);
    EXPECT_EQ(figure_diff(50, 50, 1), "") << "after markers_clear";

    /* in another viewport the same offsets are another place */
    cleardevice();
    setviewport(100, 100, 300, 300, 1);
    EXPECT_EQ(print_marker(50, 50, 2), 1);
    setviewport(0, 0, 639, 479, 1);
    EXPECT_EQ(figure_diff(150, 150, 1), "") << "in a viewport from (100, 100)";
}

TEST_F(MarkerTable, ClearFreesEverySpot)
{
    std::vector<std::pair<int16_t, int16_t>> spots = {{40, 40}, {100, 200}, {600, 470}, {-5, -5}};
    for (auto [x, y] : spots)
        ASSERT_EQ(print_marker(x, y, 1), 1);
    for (auto [x, y] : spots)
        ASSERT_EQ(print_marker(x, y, 1), 0);
    markers_clear();
    for (auto [x, y] : spots)
        EXPECT_EQ(print_marker(x, y, 1), 1) << "(" << x << ", " << y << ") after markers_clear";
}

} // namespace
