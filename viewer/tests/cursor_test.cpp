// CURSOR: where the cross-hair stands after each key, against zoomed
// frames, the value window's place and texts, and the picture left behind.
// The cross-hair is found as the column and the row of the frame that the
// cursor changed most against the screen before it started.
#include "viewer_fixture.h"

#include <cmath>
#include <sstream>

namespace
{

struct Place {
    int column; // -1: no vertical line on the screen
    int row;    // -1: no horizontal line on the screen
    bool operator==(const Place &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Place &p)
{
    return os << "(column " << p.column << ", row " << p.row << ")";
}

// Shared with the starvation hook, which records and types one key a time.
Snapshot before;
std::vector<Key> script;
size_t next_key;
std::vector<Snapshot> waits;

void record_and_type()
{
    waits.emplace_back();
    // One Esc after the script leaves the cursor; another would never end a
    // cursor that ignores it.
    if (next_key < script.size())
        push_keys({script[next_key++]});
    else if (next_key++ == script.size())
        push_keys({KEY_ESC});
    else
        throw std::runtime_error("the cursor read on after the Esc that ends the script");
}

// Rows below this one hold the value window and the menu bar.
int last_row()
{
    return yfmax + 9;
}

Place crosshair(const Snapshot &s)
{
    Place p = {-1, -1};
    int best = 10; // the other line crosses each column or row once at most
    for (int x = 0; x < 640; x++) {
        int n = 0;
        for (int y = yfmin; y <= yfmax; y++)
            n += s.at(x, y) != before.at(x, y);
        if (n > best)
            best = n, p.column = x;
    }
    best = 10;
    for (int y = 0; y <= last_row(); y++) {
        int n = 0;
        for (int x = xfmin; x <= xfmax; x++)
            n += s.at(x, y) != before.at(x, y);
        if (n > best)
            best = n, p.row = y;
    }
    return p;
}

class CursorTest : public ViewerTest
{
  protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        script.clear();
        next_key = 0;
        waits.clear();
        headless_on_starved(record_and_type);
    }

    void zoom(double xzmin, double xzmax, double yzmin, double yzmax)
    {
        papers[0].xzmin = xzmin;
        papers[0].xzmax = xzmax;
        papers[0].yzmin = yzmin;
        papers[0].yzmax = yzmax;
    }

    // Where the cross-hair of point i stands, as far as it is on the screen.
    static Place place_of(int i)
    {
        FRAMEMAP map;
        frame_map(&papers[actpaper], &map);
        int c = xfmin + map_column(&map, graphs[0].x[i]);
        int r = yfmin + map_row(&map, graphs[0].y[i]);
        return {c >= 0 && c < 640 ? c : -1, r >= 0 && r <= last_row() ? r : -1};
    }

    // Runs the cursor on the keys; returns the point index seen at each wait.
    std::vector<int> run(const std::vector<Key> &keys)
    {
        before = Snapshot();
        script = keys;
        EXPECT_EQ(gr_cursor(), 0);
        std::vector<int> seen;
        for (const Snapshot &s : waits) {
            Place p = crosshair(s);
            int found = -2;
            for (int i = 0; i < graphs[0].points_nb && found < 0; i++)
                if (place_of(i) == p)
                    found = i;
            EXPECT_NE(found, -2) << "the cross-hair at " << p << " is on no point";
            seen.push_back(found);
        }
        // the menu bar is the main loop's to redraw
        EXPECT_EQ(box_diff(before, 0, 0, 639, 479 - 26), "") << "the cursor left a trace";
        EXPECT_EQ(regen_flag, 0);
        return seen;
    }
};

// x = k / 4: four points in every column of a window one unit a column,
// each on a row of its own
Points quarters(int n)
{
    Points p;
    for (int i = 0; i < n; i++)
        p.push_back({i / 4.0, 1 + i % 4});
    return p;
}

Points rising(int n)
{
    Points p;
    for (int i = 0; i < n; i++)
        p.push_back({(double)i, (double)i});
    return p;
}

struct StepCase {
    const char *name; // the test's, by what differs
    const char *what;
    Points points;
    double xzmin, xzmax, yzmin, yzmax;
    std::vector<Key> keys;
    std::vector<int> seen; // the point at each wait: at the start, after each key
};

void PrintTo(const StepCase &c, std::ostream *os)
{
    *os << c.what;
}

const StepCase step_cases[] = {
    {"Unzoomed",
     "unzoomed, every point is reached and the ends hold",
     rising(10),
     0,
     9,
     0,
     9,
     {KEY_LEFT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT,
      KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_LEFT},
     {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 8}},
    {"BeyondHalfDblMax",
     "unzoomed beyond half the double range, every point is reached",
     {{0, 0}, {6e307, 6e307}, {1.2e308, 1.2e308}},
     0,
     1.2e308,
     0,
     1.2e308,
     {KEY_RIGHT, KEY_RIGHT},
     {0, 1, 2}},
    {"ZoomedX",
     "zoomed on x, the cursor starts and stays inside the frame",
     rising(10),
     3,
     7,
     0,
     9,
     {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_LEFT,
      KEY_LEFT},
     {3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 3}},
    {"ZoomedYAbove",
     "zoomed on y, Right stops in front of a point above the frame",
     {{0, 0}, {1, 1}, {2, 2}, {3, 9}, {4, 3}, {5, 4}},
     0,
     5,
     0,
     5,
     {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT},
     {0, 1, 2, 2, 2}},
    {"ZoomedYBelow",
     "zoomed on y, Left stops in front of a point below the frame",
     {{0, 0}, {1, -3}, {2, 2}, {3, 3}},
     0,
     3,
     0,
     3,
     {KEY_RIGHT, KEY_RIGHT, KEY_LEFT, KEY_LEFT},
     {0, 0, 0, 0, 0}},
    {"FastSteps",
     "fast steps move five points, or as many as are left inside",
     rising(10),
     0,
     7,
     0,
     9,
     {KEY_CTRL_RIGHT, KEY_CTRL_RIGHT, KEY_CTRL_LEFT, KEY_CTRL_LEFT},
     {0, 5, 7, 2, 0}},
    {"AllLeftOfFrame",
     "with every point left of the frame the cursor stands on the last",
     rising(5),
     10,
     20,
     0,
     9,
     {KEY_RIGHT, KEY_LEFT, KEY_CTRL_LEFT},
     {4, 4, 4, 4}},
    {"LastAboveFrame",
     "Right on the last point, which lies above the frame, keeps it",
     {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 100}},
     4,
     10,
     0,
     10,
     {KEY_RIGHT, KEY_CTRL_RIGHT},
     {4, 4, 4}},
    {"FirstBelowFrame",
     "Left on the first point, which lies below the frame, keeps it",
     {{0, -100}, {1, 1}, {2, 2}},
     0,
     2,
     0,
     2,
     {KEY_LEFT, KEY_CTRL_LEFT, KEY_RIGHT},
     {0, 0, 0, 1}},
    // a curve whose x runs back is drawn whole: the cursor walks over what is shown
    {"XBackSkipsOutside",
     "x runs back: steps go over points outside the frame to the next one inside",
     {{8, 5}, {5, 5}, {3, 5}, {9, 2}, {2, 2}, {7, 7}, {10, 1}},
     0,
     6,
     0,
     9,
     {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_CTRL_RIGHT},
     {1, 2, 4, 4, 2, 1, 1, 4}},
    {"XBackNoneInside",
     "x runs back: no point inside the frame, the cursor stays on the first",
     {{9, 9}, {8, 8}, {7, 7}},
     0,
     5,
     0,
     5,
     {KEY_RIGHT, KEY_CTRL_LEFT},
     {0, 0, 0}},
    // four points a column: x = k / 4 in a window one unit a column
    {"ColumnKeys",
     "PgDn and PgUp go to the first point of the next and the previous column",
     quarters(24),
     0,
     533,
     0,
     9,
     {KEY_PGDN, KEY_PGDN, KEY_RIGHT, KEY_RIGHT, KEY_PGUP, KEY_PGUP, KEY_PGUP, KEY_RIGHT, KEY_PGUP},
     {0, 4, 8, 9, 10, 4, 0, 0, 1, 0}},
    {"ColumnKeysAtTheEnds",
     "PgDn in the last column goes to its last point, PgUp in the first to the first",
     quarters(10),
     0,
     533,
     0,
     9,
     {KEY_PGDN, KEY_PGDN, KEY_PGDN, KEY_PGDN, KEY_PGUP, KEY_PGUP, KEY_RIGHT, KEY_RIGHT, KEY_PGUP},
     {0, 4, 8, 9, 9, 4, 0, 1, 2, 0}},
    {"ColumnKeysStopAtThePointsLeftOut",
     "PgDn stops, as Right does, in front of a point above the frame",
     {{0, 1}, {0.25, 2}, {1, 1}, {1.25, 2}, {1.5, 20}, {2, 1}},
     0,
     533,
     0,
     9,
     {KEY_PGDN, KEY_PGDN, KEY_PGDN, KEY_PGUP, KEY_PGUP},
     {0, 2, 3, 3, 0, 0}},
    {"ColumnKeysXBack",
     "x runs back: PgDn and PgUp walk over the points shown, a column at a time",
     {{1, 1}, {1.25, 2}, {900, 1}, {3, 1}, {3.5, 2}, {2, 1}, {2.5, 2}},
     0,
     533,
     0,
     9,
     {KEY_PGDN, KEY_PGDN, KEY_PGDN, KEY_PGUP, KEY_PGUP},
     {0, 3, 5, 6, 3, 0}},
    {"OtherKeys",
     "keys other than the arrows and Esc are ignored",
     rising(4),
     0,
     3,
     0,
     3,
     {"x", KEY_UP, KEY_ENTER, KEY_RIGHT},
     {0, 0, 0, 0, 1}},
};

class CursorSteps : public CursorTest, public testing::WithParamInterface<StepCase>
{
};

TEST_P(CursorSteps, CrossHairStandsOnTheExpectedPoints)
{
    const StepCase &c = GetParam();
    load(0, c.points);
    start_papers(1);
    zoom(c.xzmin, c.xzmax, c.yzmin, c.yzmax);
    EXPECT_EQ(run(c.keys), c.seen);
}

INSTANTIATE_TEST_SUITE_P(Steps, CursorSteps, testing::ValuesIn(step_cases),
                         [](const testing::TestParamInfo<StepCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(CursorTest, EachStartBeginsOnTheFirstPointNotLeftOfTheFrame)
{
    load(0, rising(10));
    start_papers(1);
    zoom(2, 9, 0, 9);
    EXPECT_EQ(run({KEY_RIGHT, KEY_RIGHT}), (std::vector<int>{2, 3, 4}));
    next_key = 0;
    waits.clear();
    EXPECT_EQ(run({}), (std::vector<int>{2})) << "the second start";
}

TEST_F(CursorTest, WorksOnTheActivePapersGraphAndTransforms)
{
    load(0, rising(10));
    load(1, {{1, 1}, {10, 2}, {100, 3}, {1000, 4}});
    start_papers(2);
    actpaper = 1;
    papers[0].show_axe = 0;
    papers[1].show_axe = 1;
    papers[1].x_transform = ash10;
    papers[1].x_transforminv = ash10inv;
    before = Snapshot();
    script = {KEY_RIGHT, KEY_RIGHT};
    gr_cursor();
    FRAMEMAP map;
    frame_map(&papers[1], &map);
    ASSERT_EQ(waits.size(), 3u);
    for (int i = 0; i < 3; i++) {
        Place want = {xfmin + map_column(&map, graphs[1].x[i]),
                      yfmin + map_row(&map, graphs[1].y[i])};
        EXPECT_EQ(crosshair(waits[i]), want) << "wait " << i << ", graph 1's point " << i;
    }
}

TEST_F(CursorTest, EmptyGraphReadsNoPointAndLeavesTheScreen)
{
    load(0, {});
    start_papers(1);
    headless_on_starved(starved);
    const Snapshot s;
    EXPECT_EQ(gr_cursor(), 0);
    EXPECT_EQ(box_diff(s, 0, 0, 639, 479), "");
    EXPECT_EQ(regen_flag, 0) << "the page is not cleared for nothing";
}

// Types the script and keeps the screen of the last wait only: a walk over
// a long curve takes hundreds of keys.
void type_then_look()
{
    if (next_key < script.size()) {
        push_keys({script[next_key++]});
    } else if (next_key++ == script.size()) {
        waits.emplace_back();
        push_keys({KEY_ESC});
    } else {
        throw std::runtime_error("the cursor read on after the Esc that ends the script");
    }
}

// "x=..." and "y=..." of point i as the value window shows them
std::string readout(const char *axis, double v)
{
    char text[40];
    snprintf(text, sizeof text, "%s=%.10e", axis, v);
    return text;
}

class LongCurve : public CursorTest
{
  protected:
    std::vector<double> xs, ys;

    void SetUp() override
    {
        CursorTest::SetUp();
        const int n = 1000000;
        for (int k = 0; k < n; k++) {
            xs.push_back(k);
            ys.push_back(std::sin(k * 1e-4) + k % 7 * 1e-3);
        }
        start_papers(1);
        graphs[0].x = xs.data();
        graphs[0].y = ys.data();
        graphs[0].points_nb = n;
        zoom(0, n - 1, -2, 2);
        headless_on_starved(type_then_look);
    }

    // the point the cursor stands on after the keys, by its value window
    void expect_on(const std::vector<Key> &keys, int32_t want)
    {
        script = keys;
        next_key = 0;
        waits.clear();
        EXPECT_EQ(gr_cursor(), 0);
        ASSERT_EQ(waits.size(), 1u);
        EXPECT_EQ(text_diff(waits[0], 469 + 3, 419 + 3, readout("x", xs[want]).c_str()), "")
            << "point " << want;
        EXPECT_EQ(text_diff(waits[0], 469 + 3, 419 + 3 + 11, readout("y", ys[want]).c_str()), "")
            << "point " << want;
    }

    static int32_t column_of(double x)
    {
        FRAMEMAP map;
        frame_map(&papers[0], &map);
        return map_column(&map, x);
    }

    // the first point of the stretch in the column of point i
    int32_t first_in_column(int32_t i) const
    {
        while (i > 0 && column_of(xs[i - 1]) == column_of(xs[i]))
            i--;
        return i;
    }
};

// A million points over 534 columns: PgDn crosses the whole curve in 533
// keys, PgUp comes back to the first point, Left and Right still step one.
TEST_F(LongCurve, ColumnKeysCrossTheCurveInAKeyAColumn)
{
    const int32_t last = (int32_t)xs.size() - 1;
    const int columns = column_of(xs[last]) - column_of(xs[0]);
    ASSERT_EQ(columns, xfmax - xfmin);
    std::vector<Key> down(columns, KEY_PGDN), down_up = down;
    down_up.insert(down_up.end(), columns, KEY_PGUP);

    expect_on(down, first_in_column(last));
    expect_on(down_up, 0);
    std::vector<Key> step = down;
    step.insert(step.end(), {KEY_LEFT, KEY_LEFT, KEY_RIGHT});
    expect_on(step, first_in_column(last) - 1);
}

// Point indices go beyond 16 bits: the cursor starts on the first point not
// left of a zoomed frame, far into the file, and steps from there.
TEST_F(LongCurve, IndicesBeyondSixteenBits)
{
    zoom(70000.5, 80000, -2, 2);
    int32_t start = 0;
    while (column_of(xs[start]) < 0)
        start++;
    ASSERT_GT(start, 32767);
    expect_on({}, start);
    expect_on({KEY_RIGHT, KEY_RIGHT, KEY_CTRL_RIGHT, KEY_LEFT}, start + 6);
    expect_on({KEY_LEFT}, start);
}

struct ValueCase {
    double x, y;
    const char *xline, *yline;
    int xmax; // the window's right edge
};

// The window runs from (469, 419); its texts are compared, glyph by glyph,
// with the same lines written in their place.
TEST_F(CursorTest, ValueWindowShowsBothValuesWholeUnderTheFrame)
{
    const ValueCase cases[] = {
        {0.5, 0.001, "x=5.0000000000e-01", "y=1.0000000000e-03", 619},
        {-0.5, 2, "x=-5.0000000000e-01", "y=2.0000000000e+00", 627},
        {-1e-100, 1e300, "x=-1.0000000000e-100", "y=1.0000000000e+300", 635},
    };
    for (const ValueCase &c : cases) {
        load(0, {{c.x, c.y}});
        start_papers(1);
        zoom(c.x - 1, c.x + 1, c.y - 1, c.y + 1);
        // under the frame a coloured ground shows the window's whole rectangle
        setfillstyle(SOLID_FILL, BLUE);
        bar(0, yfmax + 1, 639, 479);
        setfillstyle(EMPTY_FILL, getbkcolor());
        before = Snapshot();
        waits.clear();
        next_key = 0;
        script = {};
        gr_cursor();
        ASSERT_EQ(waits.size(), 1u);
        const Snapshot &s = waits[0];

        int left = 640, top = 480, right = -1, bottom = -1;
        for (int y = yfmax + 1; y < 479 - 26; y++)
            for (int x = 0; x < 640; x++)
                if (s.at(x, y) != before.at(x, y)) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        EXPECT_EQ(left, 469) << c.xline;
        EXPECT_EQ(top, 419) << c.xline;
        EXPECT_EQ(right, c.xmax) << c.xline;
        EXPECT_EQ(bottom, 444) << c.xline;

        EXPECT_EQ(text_diff(s, 469 + 3, 419 + 3, c.xline), "");
        EXPECT_EQ(text_diff(s, 469 + 3, 419 + 3 + 11, c.yline), "");
        cleardevice();
    }
}

} // namespace
