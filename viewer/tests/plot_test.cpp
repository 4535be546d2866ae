/* PLOT on the headless screen: transforms, frame mapping, axes and labels,
 * curves with markers, legend, the redraw without curves, and windows of
 * zero extent, inverted, far off or not finite. */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pixels.h"
#include "records.h"
#include "test_page.h"
#include "viewer_reset.h"

namespace
{

struct TransformCase {
    const char *name;
    TRANSFORM fn;
    double arg, want, tol;
};

TEST(PlotTransforms, KnownValues)
{
    const TransformCase cases[] = {
        // clang-format off
        {"normal", normal, -3.5, -3.5, 0},
        {"ash10", ash10, 0, 0, 0},
        {"ash10", ash10, 1, 0.20899, 5e-6},
        {"ash10", ash10, 20, 1.30211, 5e-6},
        {"ash10", ash10, 1000, 3.0000004, 5e-8},
        {"ash10", ash10, -20, -1.30211, 5e-6},
        {"ash10inv", ash10inv, 1, 9.9, 1e-12},
        {"ash10inv", ash10inv, 2, 99.99, 1e-11},
        {"ash10inv", ash10inv, -1, -9.9, 1e-12},
        // clang-format on
    };
    for (const auto &c : cases)
        EXPECT_NEAR(c.fn(c.arg), c.want, c.tol) << c.name << "(" << c.arg << ")";
}

TEST(PlotTransforms, InverseRoundTripsAndStaysFinite)
{
    const double values[] = {0,     1e-300, 1e-9,    0.5,  1,   20,    1000,   1e12,
                             1e238, 1e300,  -1e-300, -0.5, -20, -1e12, -1e238, DBL_MAX / 2};
    for (double c : values) {
        double s = ash10(c);
        ASSERT_TRUE(std::isfinite(s)) << "ash10(" << c << ") = " << s;
        EXPECT_EQ(ash10(-c), -s) << "ash10 is odd, at " << c;
        double back = ash10inv(s);
        EXPECT_NEAR(back, c, std::fabs(c) * 1e-12) << "ash10inv(ash10(" << c << "))";
    }
}

/* With the window's left end at 0 and one pixel a unit, a column is the
 * value itself as a pixel coordinate: truncated toward zero and saturated,
 * so that a point however far off stays on its side of the frame. */
TEST(PlotMapping, OffsetsTruncateTowardZeroAndSaturate)
{
    const double lim = 1 << 30;
    const struct {
        double v;
        int want;
    } cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {0.999, 0},
        {-0.999, 0},
        {2.7, 2},
        {-2.7, -2},
        {613.0, 613},
        {lim - 1, (1 << 30) - 1},
        {lim, 1 << 30},
        {lim + 0.5, 1 << 30},
        {-lim, -(1 << 30)},
        {1e300, 1 << 30},
        {-1e300, -(1 << 30)},
        {INFINITY, 1 << 30},
        {-INFINITY, -(1 << 30)},
        {NAN, 0},
        {4e9, 1 << 30},
        {-4e9, -(1 << 30)},
    };
    FRAMEMAP map = {normal, normal, 0, 1, 0, 1, 1, 1};
    for (auto &c : cases) {
        EXPECT_EQ(map_column(&map, c.v), c.want) << "column of " << c.v;
        EXPECT_EQ((yfmax - yfmin) - map_row(&map, c.v), c.want) << "row of " << c.v;
    }
}

/* a page as the main loop draws it, on a freshly started headless screen */
class PlotPage : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        gr_init();
        markers_init();
        gr_clear();
        viewer_reset();
        for (int16_t i = 0; i < MAXGRAPHS; i++)
            page_graph(i, nullptr, nullptr, 0); /* no points read */
        page_papers(MAXGRAPHS);
        for (paperstrc &p : papers) {
            p.xzmin = p.yzmin = 0;
            p.xzmax = p.yzmax = 100;
        }
    }

    static void set_points(int16_t g, const std::vector<double> &xs, const std::vector<double> &ys)
    {
        page_graph(g, xs.data(), ys.data(), (int32_t)xs.size());
    }

    /* the window a freshly loaded file gets: its own extremes */
    static void fit_window(int16_t p)
    {
        fit_paper_x(p);
        fit_paper_y(p);
    }

    static void activate(int16_t p, int16_t papers_nb)
    {
        for (int i = 0; i < papers_nb; i++)
            papers[i].show_axe = i == p;
        actpaper = p;
    }

    static void full_page(int16_t papers_nb, int16_t act)
    {
        regen_flag = 1;
        gr_clear();
        gr_doit(papers_nb, act);
    }
};

struct Label {
    int x, y;
    const char *text;
};

static void expect_labels(const std::vector<Label> &labels)
{
    Snapshot shot;
    for (const auto &l : labels)
        EXPECT_EQ(text_diff(shot, l.x, l.y, l.text), "")
            << "label at (" << l.x << ", " << l.y << ")";
}

/* the frame rectangle (80, 10) - (613, 409) of a 640 x 480 screen */
static bool on_frame(int x, int y)
{
    return ((x == 80 || x == 613) && y >= 10 && y <= 409) ||
           ((y == 10 || y == 409) && x >= 80 && x <= 613);
}

/* columns of white pixels on one screen row inside the frame */
static std::vector<int> whites_on_row(int row)
{
    std::vector<int> cols;
    for (int x = xfmin + 1; x < xfmax; x++)
        if (headless_pixel(x, row) == WHITE)
            cols.push_back(x);
    return cols;
}

TEST_F(PlotPage, FrameTicksAndLinearLabels)
{
    full_page(1, 0);

    for (int x = 0; x < 640; x++)
        for (int y = 0; y < 430; y++) {
            bool in_frame = x > 80 && x < 613 && y > 10 && y < 409;
            if (on_frame(x, y)) {
                ASSERT_EQ(headless_pixel(x, y), WHITE)
                    << "frame " << pixel_diff(x, y, WHITE, headless_pixel(x, y));
            } else if (in_frame && y < 405 && x > 84) {
                ASSERT_EQ(headless_pixel(x, y), BLACK)
                    << "inside " << pixel_diff(x, y, BLACK, headless_pixel(x, y));
            }
        }
    for (int col : {213, 346, 479}) {
        for (int y = 405; y <= 409; y++)
            EXPECT_EQ(headless_pixel(col, y), WHITE)
                << "x tick " << pixel_diff(col, y, WHITE, headless_pixel(col, y));
        for (int side : {col - 1, col + 1})
            EXPECT_EQ(headless_pixel(side, 405), BLACK)
                << "beside x tick " << pixel_diff(side, 405, BLACK, headless_pixel(side, 405));
    }
    for (int row : {109, 209, 309}) {
        for (int x = 80; x <= 84; x++)
            EXPECT_EQ(headless_pixel(x, row), WHITE)
                << "y tick " << pixel_diff(x, row, WHITE, headless_pixel(x, row));
        EXPECT_EQ(headless_pixel(85, row), BLACK) << "y tick is 5 pixels long";
        for (int side : {row - 1, row + 1})
            EXPECT_EQ(headless_pixel(82, side), BLACK)
                << "beside y tick " << pixel_diff(82, side, BLACK, headless_pixel(82, side));
    }
    expect_labels({{70, 419, "0"},
                   {203, 419, "25"},
                   {336, 419, "50"},
                   {469, 419, "75"},
                   {603, 419, "100"},
                   {0, 10, "100"},
                   {0, 109, "75"},
                   {0, 209, "50"},
                   {0, 309, "25"},
                   {0, 409, "0"}});
}

TEST_F(PlotPage, LogarithmicLabels)
{
    papers[0].x_transform = ash10;
    papers[0].x_transforminv = ash10inv;
    papers[0].xzmin = 1;
    papers[0].xzmax = 1000;
    papers[0].y_transform = ash10;
    papers[0].y_transforminv = ash10inv;
    papers[0].yzmin = -100;
    papers[0].yzmax = 100;
    full_page(1, 0);

    expect_labels({{70, 419, "1"},
                   {203, 419, "7.94"},
                   {336, 419, "40.2"},
                   {469, 419, "201"},
                   {603, 419, "1e+03"},
                   {0, 10, "100"},
                   {0, 209, "0"},
                   {0, 409, "-100"}});
}

TEST_F(PlotPage, TickValuesMultiplyBeforeTheyDivide)
{
    /* the middle ticks lie on -4.265 and 7.015: dividing first rounds them
     * to -4.26 and 7.02 */
    papers[0].xzmin = -6.265;
    papers[0].xzmax = -2.265;
    papers[0].yzmin = 5.515;
    papers[0].yzmax = 8.515;
    full_page(1, 0);
    expect_labels({{336, 419, "-4.27"}, {0, 209, "7.01"}});

    /* where the product overflows, the labels are still the window's */
    papers[0].xzmin = -DBL_MAX / 2;
    papers[0].xzmax = DBL_MAX / 2;
    full_page(1, 0);
    expect_labels({{70, 419, "-8.99e+307"}, {336, 419, "0"}, {603, 419, "8.99e+307"}});
}

TEST_F(PlotPage, MarkersKeepTheirSpacingAndStayInsideTheFrameRows)
{
    /* y = 50 lies on frame row 200 (screen 210); a diamond's bottom and top
     * vertices are 3 rows off it, so the row on the side the curve does not
     * leave to shows one pixel per marker. The stretch outside the window
     * runs along the frame's edge and gets no marker. */
    std::vector<double> xs, ys;
    for (int k = 0; k <= 100; k++) {
        xs.push_back(k);
        ys.push_back(k >= 35 && k <= 65 ? 150 : 50);
    }
    set_points(0, xs, ys);
    full_page(1, 0);

    EXPECT_EQ(whites_on_row(213), (std::vector<int>{80 + 53, 80 + 106, 80 + 159, 80 + 351, 80 + 405,
                                                    80 + 458, 80 + 511}));
    EXPECT_EQ(whites_on_row(9), std::vector<int>{})
        << "the curve above the window is cut at the frame";

    for (int k = 35; k <= 65; k++)
        ys[k] = -50;
    set_points(0, xs, ys);
    full_page(1, 0);
    EXPECT_EQ(whites_on_row(207), (std::vector<int>{80 + 53, 80 + 106, 80 + 159, 80 + 351, 80 + 405,
                                                    80 + 458, 80 + 511}));
    EXPECT_EQ(whites_on_row(410), std::vector<int>{})
        << "the curve below the window is cut at the frame";
}

/* whether a square marker (number 2) is centred on frame offset (c, r) */
static bool square_at(int c, int r)
{
    int x = 80 + c, y = 10 + r;
    return headless_pixel(x - 3, y - 3) == WHITE && headless_pixel(x + 3, y - 3) == WHITE &&
           headless_pixel(x - 3, y + 3) == WHITE && headless_pixel(x + 3, y + 3) == WHITE;
}

TEST_F(PlotPage, MarkerNeedsMoreThanFiftyPixelsAndAPlaceInTheFrame)
{
    /* window 0..533 x 0..399: column = x, row = 399 - y */
    struct Point {
        double x, y;
        bool marker;
    };
    const Point points[] = {
        {0, 200, false},   /* the first point drawn */
        {50, 200, false},  /* 50 + 0 */
        {51, 200, true},   /* 51 + 0 */
        {76, 226, true},   /* 25 + 26 */
        {101, 201, false}, /* 25 + 25 */
        {102, 201, true},  /* 26 + 25 */
        {200, 600, false}, /* above the window */
        {300, 0, false},   /* on the bottom row */
        {350, 399, false}, /* on the top row */
        {401, 398, true},  /* one row inside */
        {500, 1, true},
    };
    std::vector<double> xs, ys;
    for (const auto &p : points) {
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    set_points(1, xs, ys);
    papers[1].xzmax = 533;
    papers[1].yzmax = 399;
    activate(1, 2);
    full_page(2, 1);
    /* a marker by the top or bottom edge is partly cut off: ask the
     * occupancy table there instead */
    for (const auto &p : points) {
        int c = (int)p.x, r = 399 - (int)p.y;
        if (r >= 3 && r <= 396) {
            EXPECT_EQ(square_at(c, r), p.marker) << "point (" << p.x << ", " << p.y << ")";
        } else if (r >= 0 && r <= 399) {
            EXPECT_EQ(print_marker((int16_t)c, (int16_t)r, 2), p.marker ? 0 : 1)
                << "spot of point (" << p.x << ", " << p.y << ")";
        }
    }

    /* A point stepping back far left of the frame is no place for a marker,
     * not even when its offset would wrap into the frame in 16 bits. */
    set_points(1, {-65436, 10, -65336, 300}, {200, 500, 200, 200});
    full_page(2, 1);
    EXPECT_FALSE(square_at(200, 199)) << "marker from a wrapped offset";
    EXPECT_TRUE(square_at(300, 199));
}

TEST_F(PlotPage, CurveLeftOfTheFrameDrawsNothing)
{
    std::vector<double> xs, ys;
    for (int k = 0; k < MAXPOINTS; k++) {
        xs.push_back(-400 + k * 0.5);
        ys.push_back(50 + 40 * std::sin(k / 9.0));
    }
    set_points(0, xs, ys);
    full_page(1, 0);
    for (int y = 11; y < 405; y++) /* inside the frame, clear of the ticks */
        for (int x = 85; x < 613; x++)
            ASSERT_EQ(headless_pixel(x, y), BLACK) << pixel_diff(x, y, BLACK, headless_pixel(x, y));
}

TEST_F(PlotPage, SecondPaperOnTheSameDataMovesItsMarkersOn)
{
    std::vector<double> xs, ys;
    for (int k = 0; k <= 100; k++) {
        xs.push_back(k);
        ys.push_back(50);
    }
    set_points(0, xs, ys);
    set_points(1, xs, ys);
    full_page(2, 0);

    /* diamonds show their top vertex on row 207, squares their whole top edge */
    std::vector<int> diamonds, squares;
    std::vector<int> row = whites_on_row(207);
    for (size_t i = 0; i < row.size();) {
        size_t j = i;
        while (j + 1 < row.size() && row[j + 1] == row[j] + 1)
            j++;
        if (j == i)
            diamonds.push_back(row[i] - 80);
        else {
            EXPECT_EQ(j - i + 1, 7u) << "square top edge from column " << row[i];
            squares.push_back(row[i] + 3 - 80);
        }
        i = j + 1;
    }
    EXPECT_EQ(diamonds, (std::vector<int>{53, 106, 159, 213, 266, 319, 373, 426, 479}));
    EXPECT_EQ(squares, (std::vector<int>{58, 111, 165, 218, 271, 325, 378, 431, 485}));
}

TEST_F(PlotPage, RedrawWithoutCurvesEqualsAFreshPageOfTheNewPaper)
{
    /* paper 0 has labels of 10 characters on both axes; after the switch to
     * paper 1 none of them may be left, and nothing else may change */
    std::vector<double> xs, ys, xs1, ys1;
    for (int k = 0; k < 100; k++) {
        xs.push_back(-1.23e300 + k * 1.2e298);
        ys.push_back(-1.23e300 + k * 0.6e298);
        xs1.push_back(k);
        ys1.push_back(50 + 40 * std::sin(k / 10.0));
    }
    set_points(0, xs, ys);
    set_points(1, xs1, ys1);
    papers[0].xzmin = papers[0].yzmin = -1.23e300;
    papers[0].xzmax = papers[0].yzmax = 0;
    full_page(2, 0);
    Snapshot before;
    ASSERT_EQ(text_diff(before, 0, 409, "-1.23e+300", WHITE, BLACK, 0), "")
        << "a label to be erased";

    activate(1, 2);
    regen_flag = 0;
    gr_doit(2, 1);
    EXPECT_EQ(regen_flag, 1);
    EXPECT_EQ(box_diff(before, 81, 11, 612, 408), "") << "the curves must stay as they were";
    Snapshot after;

    full_page(2, 1);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            ASSERT_EQ(after.at(x, y), headless_pixel(x, y))
                << "redraw differs from a fresh page at "
                << pixel_diff(x, y, headless_pixel(x, y), after.at(x, y));
}

TEST_F(PlotPage, LegendEntriesAndTheirPlaces)
{
    struct Case {
        const char *names[5];
        int x[5], y[5];
    };
    const Case cases[] = {
        {{"data1.dt", "data2.dt", "data3.dt", "data4.dt", "data5.dt"},
         {80, 166, 252, 338, 424},
         {431, 431, 431, 431, 431}},
        {{"name01.dat1", "name02.dat1", "name03.dat1", "name04.dat1", "name05.dat1"},
         {80, 190, 300, 410, 80},
         {431, 431, 431, 431, 441}},
        {{"longname.da1", "longname.da2", "longname.da3", "longname.da4", "longname.da5"},
         {80, 198, 316, 434, 80},
         {431, 431, 431, 431, 441}},
    };
    for (const auto &c : cases) {
        for (int i = 0; i < 5; i++)
            strcpy(graphs[i].name, c.names[i]);
        full_page(5, -1); /* no entry highlighted */
        Snapshot shot;
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(text_diff(shot, c.x[i] + 8, c.y[i], c.names[i]), "") << "entry " << i;
            EXPECT_EQ(shot.at(c.x[i], c.y[i]), WHITE)
                << "entry " << i << " figure top "
                << pixel_diff(c.x[i], c.y[i], WHITE, shot.at(c.x[i], c.y[i]));
        }
    }
}

TEST_F(PlotPage, LongNamesAreCutToKeepTheLegendAboveTheMenuBar)
{
    /* five names of 29 characters took three rows, the third under the menu
     * bar (from row 454); cut to 21 characters they fit in two, the third
     * entry of a row ending 3 columns short of the screen's edge */
    const int x[5] = {80, 270, 460, 80, 270}, y[5] = {431, 431, 431, 441, 441};
    for (int i = 0; i < 5; i++)
        snprintf(graphs[i].name, sizeof graphs[i].name, ".../simula/run-0%d/probe_x.dat", i);
    ASSERT_EQ(strlen(graphs[0].name), 29u);
    for (int16_t act = 0; act < 5; act++) {
        SCOPED_TRACE("active entry " + std::to_string(act));
        activate(act, 5);
        full_page(5, act);
        Snapshot shot;
        for (int i = 0; i < 5; i++) {
            std::string shown = std::string("...") + (graphs[i].name + 29 - 18);
            bool inverted = i == act;
            EXPECT_EQ(text_diff(shot, x[i] + 8, y[i], shown.c_str(), inverted ? BLACK : WHITE,
                                inverted ? WHITE : BLACK, 0),
                      "")
                << "entry " << i;
        }
        for (int row = 454; row < 480; row++)
            for (int col = 0; col < 640; col++)
                ASSERT_EQ(shot.at(col, row), BLACK)
                    << "legend under the menu bar "
                    << pixel_diff(col, row, BLACK, shot.at(col, row));
    }

    /* names that fit are not cut: two long ones keep their 29 characters */
    full_page(2, 0);
    Snapshot shot;
    EXPECT_EQ(text_diff(shot, 88, 431, graphs[0].name, BLACK, WHITE), "");
    EXPECT_EQ(text_diff(shot, 80 + 254 + 8, 431, graphs[1].name), "");
}

TEST_F(PlotPage, ActiveLegendEntryIsInverted)
{
    for (int i = 0; i < 5; i++)
        snprintf(graphs[i].name, sizeof graphs[i].name, "data%d.dt", i + 1);
    full_page(5, -1);
    Snapshot plain;
    activate(2, 5);
    full_page(5, 2);
    EXPECT_EQ(getcolor(), WHITE);
    EXPECT_EQ(getbkcolor(), BLACK);

    const int x0 = 252 - 6, y0 = 431 - 2, x1 = 252 + 64 + 8, y1 = 431 + 12;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            int want = inside ? (plain.at(x, y) == BLACK ? WHITE : BLACK) : plain.at(x, y);
            ASSERT_EQ(headless_pixel(x, y), want) << (inside ? "inverted entry " : "outside it ")
                                                  << pixel_diff(x, y, want, headless_pixel(x, y));
        }
}

TEST_F(PlotPage, NoPapersDrawsOnlyTheFrame)
{
    regen_flag = 0;
    gr_clear();
    gr_doit(0, 0);
    EXPECT_EQ(regen_flag, 0);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            int want = on_frame(x, y) ? WHITE : BLACK;
            ASSERT_EQ(headless_pixel(x, y), want) << pixel_diff(x, y, want, headless_pixel(x, y));
        }
}

struct ZeroCase {
    const char *what;
    std::vector<double> xs, ys;
    bool log_y;
    std::vector<Label> labels;
    int px, py; /* a pixel the curve must cover */
};

TEST_F(PlotPage, ZeroExtentWindowsAreCentredAndLabelled)
{
    const ZeroCase cases[] = {
        {"all y equal",
         {0, 5, 10},
         {5, 5, 5},
         false,
         {{0, 10, "5.5"}, {0, 109, "5.25"}, {0, 209, "5"}, {0, 309, "4.75"}, {0, 409, "4.5"}},
         300,
         210},
        {"one point",
         {3},
         {7},
         false,
         {{70, 419, "2.7"},
          {336, 419, "3"},
          {603, 419, "3.3"},
          {0, 10, "7.7"},
          {0, 209, "7"},
          {0, 409, "6.3"}},
         346,
         210},
        {"all zero",
         {0, 0},
         {0, 0},
         false,
         {{70, 419, "-1"}, {203, 419, "-0.5"}, {336, 419, "0"}, {469, 419, "0.5"}, {603, 419, "1"}},
         346,
         210},
        {"log axis",
         {1, 2},
         {100, 100},
         true,
         {{0, 10, "110"}, {0, 209, "100"}, {0, 409, "90.9"}},
         300,
         210},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        set_points(0, c.xs, c.ys);
        papers[0].y_transform = c.log_y ? ash10 : normal;
        papers[0].y_transforminv = c.log_y ? ash10inv : normal;
        fit_window(0);

        FRAMEMAP map;
        frame_map(&papers[0], &map);
        EXPECT_TRUE(std::isfinite(map.dxz) && map.dxz > 0) << "dxz " << map.dxz;
        EXPECT_TRUE(std::isfinite(map.dyz) && map.dyz > 0) << "dyz " << map.dyz;
        EXPECT_EQ(map_row(&map, c.ys[0]), 200) << "the curve runs through the middle row";

        full_page(1, 0);
        EXPECT_EQ(headless_pixel(c.px, c.py), WHITE)
            << pixel_diff(c.px, c.py, WHITE, headless_pixel(c.px, c.py));
        expect_labels(c.labels);
    }
}

TEST_F(PlotPage, GraphWithoutPointsStillGetsAxesAndLegend)
{
    for (bool log : {false, true}) {
        SCOPED_TRACE(log ? "log axes" : "linear axes");
        fit_window(0); /* the empty graph's extremes */
        papers[0].x_transform = papers[0].y_transform = log ? ash10 : normal;
        papers[0].x_transforminv = papers[0].y_transforminv = log ? ash10inv : normal;
        FRAMEMAP map;
        frame_map(&papers[0], &map);
        EXPECT_TRUE(std::isfinite(map.dxz) && std::isfinite(map.dyz)) << map.dxz << " " << map.dyz;

        full_page(1, 0);
        EXPECT_EQ(regen_flag, 1);
        for (int y = 11; y < 405; y++)
            for (int x = 85; x < 613; x++)
                ASSERT_EQ(headless_pixel(x, y), BLACK)
                    << "no curve: " << pixel_diff(x, y, BLACK, headless_pixel(x, y));
        expect_labels({{70, 419, "1e+238"},
                       {336, 419, "0"},
                       {603, 419, "-1e+238"},
                       {0, 10, "-1e+238"},
                       {0, 409, "1e+238"}});
        Snapshot shot;
        EXPECT_EQ(text_diff(shot, 88, 431, "g1.dat", BLACK, WHITE), "")
            << "the inverted legend entry";
    }
}

/* whether the curve covers screen column x within a row of y */
static bool white_near(int x, int y)
{
    for (int r = y - 1; r <= y + 1; r++)
        if (headless_pixel(x, r) == WHITE)
            return true;
    return false;
}

/* the rows the frame's diagonal from bottom left to top right crosses */
static void expect_diagonal(const char *what)
{
    for (int c = 3; c <= 530; c += 19) {
        int want = 10 + 399 - (int)std::lround(c * 399.0 / 533);
        EXPECT_TRUE(white_near(80 + c, want))
            << what << ": no curve near (" << 80 + c << ", " << want << ")";
    }
}

static std::vector<double> ramp(double from, double step, int n)
{
    std::vector<double> v;
    for (int k = 0; k < n; k++)
        v.push_back(from + k * step);
    return v;
}

TEST_F(PlotPage, CurvesWhoseXRunsBackAreDrawnWholeAndCutAtTheFrame)
{
    /* y = x with falling x, zoomed: it used to stop at its first point, right
     * of the frame, and draw nothing */
    set_points(0, ramp(100, -1, 101), ramp(100, -1, 101));
    papers[0].xzmin = papers[0].yzmin = 25;
    papers[0].xzmax = papers[0].yzmax = 75;
    full_page(1, 0);
    expect_diagonal("falling x zoomed");

    /* a phase portrait, a spiral in from the right, seen through its left
     * half: both the part where x falls and the one where it rises show,
     * and both get markers */
    std::vector<double> xs, ys;
    for (int k = 0; k < 200; k++) {
        double t = k * 4 * M_PI / 200, r = 45 - k * 0.15;
        xs.push_back(50 + r * std::cos(t));
        ys.push_back(50 + r * std::sin(t));
    }
    set_points(0, xs, ys);
    for (bool zoomed : {false, true}) {
        SCOPED_TRACE(zoomed ? "left half" : "whole");
        papers[0].xzmin = papers[0].yzmin = 0;
        papers[0].xzmax = zoomed ? 50 : 100;
        papers[0].yzmax = 100;
        full_page(1, 0);
        FRAMEMAP map;
        frame_map(&papers[0], &map);
        int markers_falling = 0, markers_rising = 0;
        for (int k = 1; k < 200; k++) {
            int c = map_column(&map, xs[k]), r = map_row(&map, ys[k]);
            if (c < 2 || c > 531 || r < 4 || r > 395)
                continue;
            EXPECT_TRUE(white_near(80 + c, 10 + r)) << "point " << k << " not drawn";
            if (print_marker((int16_t)c, (int16_t)r, 1) == 0)
                (xs[k] < xs[k - 1] ? markers_falling : markers_rising)++;
        }
        EXPECT_GE(markers_falling, 3);
        EXPECT_GE(markers_rising, 3);
    }
}

TEST_F(PlotPage, FarOffZoomDrawsTheTrueLineAtOnce)
{
    /* the diagonal y = x seen through a window a millionth wide: its
     * neighbours lie hundreds of millions of pixels away, beyond any 16-bit
     * offset. The curve comes from the point before and heads for the next
     * one at their true places: corner to corner. */
    std::vector<double> xs, ys;
    for (int k = 0; k < 400; k++) {
        xs.push_back(k);
        ys.push_back(k);
    }
    set_points(0, xs, ys);
    papers[0].xzmin = papers[0].yzmin = 200 - 5e-7;
    papers[0].xzmax = papers[0].yzmax = 200 + 5e-7;
    FRAMEMAP map;
    frame_map(&papers[0], &map);
    EXPECT_LT(map_column(&map, 199), -500000000);
    EXPECT_GT(map_column(&map, 201), 500000000);

    full_page(1, 0);
    expect_diagonal("rising x, a millionth wide");

    /* a window a billion times narrower puts the neighbours beyond 2^50
     * pixels */
    papers[0].xzmin = papers[0].yzmin = 200 - 1e-13;
    papers[0].xzmax = papers[0].yzmax = 200 + 1e-13;
    full_page(1, 0);
    expect_diagonal("rising x, 1e-13 wide");

    /* the same line with falling x is drawn whole: corner to corner */
    std::reverse(xs.begin(), xs.end());
    std::reverse(ys.begin(), ys.end());
    set_points(0, xs, ys);
    const double windows[][2] = {
        {200 - 5e-7, 200 + 5e-7},
        {200 - 1e-13, 200 + 1e-13},
        {200.25, 200.25 + 1e-12}, /* no point inside: both ends 2^47 pixels off */
    };
    for (const auto &win : windows) {
        papers[0].xzmin = papers[0].yzmin = win[0];
        papers[0].xzmax = papers[0].yzmax = win[1];
        full_page(1, 0);
        expect_diagonal(("falling x, window from " + std::to_string(win[0])).c_str());
    }
}

TEST_F(PlotPage, LinesThroughTheEndsOfTheDoubleRangeKeepTheirDirection)
{
    /* y = x / 2 from -1.7e308 to 1.7e308 in a window of the whole range:
     * 1.7e308 - x0 overflows a double, which sent the line off flat. It
     * enters at row 299.25 and leaves at row 99.75 of the frame. */
    const double ends[][2] = {{-1.7e308, -0.85e308}, {1.7e308, 0.85e308}};
    for (bool falling : {false, true}) {
        SCOPED_TRACE(falling ? "falling x" : "rising x");
        int a = falling ? 1 : 0;
        set_points(0, {ends[a][0], ends[1 - a][0]}, {ends[a][1], ends[1 - a][1]});
        papers[0].xzmin = papers[0].yzmin = -1e308;
        papers[0].xzmax = papers[0].yzmax = 1e308;
        full_page(1, 0);
        for (int c = 3; c <= 530; c += 19) {
            int want = 10 + (int)std::lround(299.25 - c * 199.5 / 533);
            EXPECT_TRUE(white_near(80 + c, want))
                << "no curve near (" << 80 + c << ", " << want << ")";
        }
    }

    /* from the middle of the frame towards a point 1e300 away: it leaves
     * the frame on the right edge at y = 75 */
    set_points(0, {50, 1e300}, {50, 0.5e300});
    papers[0].xzmin = papers[0].yzmin = 0;
    papers[0].xzmax = papers[0].yzmax = 100;
    full_page(1, 0);
    for (int c = 270; c <= 530; c += 20) {
        int want = 10 + 399 - (int)std::lround((50 + (c / 5.33 - 50) / 2) * 3.99);
        EXPECT_TRUE(white_near(80 + c, want)) << "no curve near (" << 80 + c << ", " << want << ")";
    }
}

struct TrueLineCase {
    const char *what;
    std::vector<double> xs, ys;
    double xzmin, xzmax, yzmin, yzmax;
    double line[4]; /* two points of the segment's line near the window, x0 y0 x1 y1 */
};

/* pixel offsets in the frame of a data point, as real numbers */
static void frame_offsets(const TrueLineCase &c, double x, double y, double *u, double *v)
{
    *u = (x / 2 - c.xzmin / 2) / (c.xzmax / 2 - c.xzmin / 2) * 533;
    *v = 399 - (y / 2 - c.yzmin / 2) / (c.yzmax / 2 - c.yzmin / 2) * 399;
}

/* A segment that leaves the window through its top or bottom, or crosses
 * it between two points far off, is drawn at its own slope: every pixel
 * inside the frame lies within a pixel and a half of the true line, and
 * the line is there on every row (or column) it crosses. */
TEST_F(PlotPage, SegmentsLeavingTheWindowKeepTheirSlope)
{
    const TrueLineCase cases[] = {
        {"nearly vertical through x = 0.5",
         {0, 1},
         {-1e12, 1e12},
         0,
         1,
         0,
         100,
         {0.5, 0, 0.5 + 5e-11, 100}},
        {"y = x between the ends of the range",
         {-1e300, 1e300},
         {-1e300, 1e300},
         -1,
         1,
         -1,
         1,
         {-1, -1, 1, 1}},
        {"up through the top at x = 0.5", {0, 1}, {50, 150}, 0, 1, 0, 100, {0, 50, 1, 150}},
        {"down through the bottom", {0, 1}, {90, -90}, 0, 1, 0, 100, {0, 90, 1, -90}},
        {"in from below, out through the top",
         {0, 1},
         {-300, 300},
         0,
         1,
         0,
         100,
         {0, -300, 1, 300}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        set_points(0, c.xs, c.ys);
        papers[0].xzmin = c.xzmin;
        papers[0].xzmax = c.xzmax;
        papers[0].yzmin = c.yzmin;
        papers[0].yzmax = c.yzmax;
        papers[0].marker = 0;
        full_page(1, 0);

        double au, av, bu, bv;
        frame_offsets(c, c.line[0], c.line[1], &au, &av);
        frame_offsets(c, c.line[2], c.line[3], &bu, &bv);
        const double du = bu - au, dv = bv - av, len = std::hypot(du, dv);
        int lit = 0;
        for (int r = 1; r < 394; r++) /* clear of the frame's edges and the ticks */
            for (int col = 6; col < 533; col++) {
                if (headless_pixel(80 + col, 10 + r) != WHITE)
                    continue;
                lit++;
                double off = std::fabs((col - au) * dv - (r - av) * du) / len;
                ASSERT_LE(off, 1.5) << "off the true line by " << off << " pixels at "
                                    << pixel_diff(80 + col, 10 + r, BLACK, WHITE);
            }
        const bool steep = std::fabs(dv) > std::fabs(du);
        int crossed = 0; /* rows (or columns) of the frame the true line crosses */
        for (int k = 6; k < (steep ? 394 : 533); k++) {
            double t = steep ? (k - av) / dv : (k - au) / du;
            double other = steep ? au + t * du : av + t * dv;
            if (other < 6 || other > (steep ? 532 : 393))
                continue;
            crossed++;
        }
        EXPECT_GE(lit, crossed) << "the line is missing where it crosses the frame";
        EXPECT_GT(crossed, 100) << "a case whose line crosses the frame";
    }
}

struct WideCase {
    const char *what;
    std::vector<double> values; /* x and y alike */
    std::vector<Label> labels;
};

TEST_F(PlotPage, WindowsBeyondHalfTheDoubleRangeLookAsTheirTenth)
{
    const WideCase cases[] = {
        {"up to 1.2e308",
         {0, 6e307, 1.2e308},
         {{70, 419, "0"},
          {203, 419, "3e+307"},
          {336, 419, "6e+307"},
          {469, 419, "9e+307"},
          {603, 419, "1.2e+308"},
          {0, 10, "1.2e+308"},
          {0, 209, "6e+307"},
          {0, 409, "0"}}},
        {"wider than the largest double",
         {-1e308, 0, 1.6e308},
         {{70, 419, "-1e+308"},
          {203, 419, "-3.5e+307"},
          {336, 419, "3e+307"},
          {469, 419, "9.5e+307"},
          {603, 419, "1.6e+308"},
          {0, 10, "1.6e+308"},
          {0, 409, "-1e+308"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> tenth;
        for (double v : c.values)
            tenth.push_back(v / 10);
        set_points(0, tenth, tenth);
        fit_window(0);
        full_page(1, 0);
        Snapshot want;

        set_points(0, c.values, c.values);
        fit_window(0);
        FRAMEMAP map;
        frame_map(&papers[0], &map);
        for (double v : c.values) {
            int col = map_column(&map, v), row = map_row(&map, v);
            EXPECT_TRUE(col >= 0 && col <= 533 && row >= 0 && row <= 399)
                << v << " at column " << col << ", row " << row;
        }
        full_page(1, 0);
        EXPECT_EQ(box_diff(want, 80, 0, 639, 409), "") << "frame, ticks and curve";
        expect_labels(c.labels);
    }
}

struct FarCase {
    const char *what;
    std::vector<double> xs, ys;
    double xzmin, xzmax, yzmin, yzmax;
};

/* Curves drawn whole (x not rising) whose segment crosses the window from
 * ends far off on both sides: each line is the frame's diagonal, which the
 * ends fix only to their last bits. */
TEST_F(PlotPage, SegmentsFromFarEndsCrossAtTheirTrueRows)
{
    const double p60 = 0x1p60, p70 = 0x1p70, p80 = 0x1p80, p82 = 0x1p82;
    const FarCase cases[] = {
        {"ends at 1e18", {-1e18, 1e18, 0}, {-1e18, 1e18, 0.5}, -1, 1, -1, 1},
        {"ends 2^70 and 2^80 off", {p70, -p80}, {p70, -p80}, -1, 1, -1, 1},
        {"slope a quarter", {p82, -p80}, {p80, -0x1p78}, -4, 4, -1, 1},
        {"window at 1000", {p70, -p70}, {p70, -p70}, 1000, 1002, 1000, 1002},
        {"steep", {p60, -p60}, {p80, -p80}, -0x1p-20, 0x1p-20, -1, 1},
        {"ends at the largest double",
         {DBL_MAX, -DBL_MAX},
         {DBL_MAX, -DBL_MAX},
         -1e-300,
         1e-300,
         -1e-300,
         1e-300},
        {"half the largest double high",
         {DBL_MAX, -DBL_MAX},
         {DBL_MAX / 2, -DBL_MAX / 2},
         -2e-300,
         2e-300,
         -1e-300,
         1e-300},
    };
    for (const auto &c : cases) {
        set_points(0, c.xs, c.ys);
        papers[0].xzmin = c.xzmin;
        papers[0].xzmax = c.xzmax;
        papers[0].yzmin = c.yzmin;
        papers[0].yzmax = c.yzmax;
        full_page(1, 0);
        expect_diagonal(c.what);
    }
}

TEST_F(PlotPage, NonFiniteValuesAndWindowEnds)
{
    /* a file value beyond the double range reads as infinity: the window
     * ends at the largest double */
    set_points(0, {0, 1, 2, HUGE_VAL}, {1, -HUGE_VAL, 3, 4});
    fit_window(0);
    for (bool log : {false, true}) {
        SCOPED_TRACE(log ? "log axes" : "linear axes");
        papers[0].x_transform = papers[0].y_transform = log ? ash10 : normal;
        papers[0].x_transforminv = papers[0].y_transforminv = log ? ash10inv : normal;
        full_page(1, 0);
        EXPECT_EQ(regen_flag, 1);
        Snapshot shot;
        EXPECT_EQ(text_diff(shot, 603, 419, "1.8e+308"), "");
        EXPECT_EQ(text_diff(shot, 0, 409, "-1.8e+308", WHITE, BLACK, 0), "");
    }
    papers[0].xzmin = NAN;
    papers[0].yzmax = NAN;
    full_page(1, 0);
    EXPECT_EQ(regen_flag, 1);
}

TEST_F(PlotPage, FivePapersPicture)
{
    for (int p = 0; p < 5; p++) {
        std::vector<double> xs, ys;
        for (int k = 0; k < 400; k++) {
            xs.push_back(k * 0.25);
            ys.push_back(50 + (30 - 5 * p) * std::sin(k / (20.0 + 7 * p)) + 8 * p - 16);
        }
        set_points(p, xs, ys);
        snprintf(graphs[p].name, sizeof graphs[p].name, "curve%d.dat", p + 1);
    }
    for (int p = 0; p < 5; p++) /* each in a window of its own */
        papers[p].yzmax = 100 + 20 * p;
    activate(1, 5);
    full_page(5, 1);
    struct viewporttype vp;
    getviewsettings(&vp);
    EXPECT_TRUE(vp.left == 0 && vp.top == 0 && vp.right == 639 && vp.bottom == 479 && !vp.clip)
        << "viewport left at " << vp.left << "," << vp.top << "," << vp.right << "," << vp.bottom
        << " clip " << vp.clip;
    for (int p = 0; p < 5; p++) {
        FRAMEMAP map;
        frame_map(&papers[p], &map);
        int x = 80 + map_column(&map, graphs[p].x[201]), y = 10 + map_row(&map, graphs[p].y[201]);
        EXPECT_EQ(headless_pixel(x, y), WHITE)
            << "curve " << p << " " << pixel_diff(x, y, WHITE, headless_pixel(x, y));
    }
    EXPECT_EQ(headless_write_png("five_papers.png"), 0); /* to look at */
}

} // namespace
