/* PLOT's curves of many points with their markers, whose runs are found in
 * parts side by side, against the same curve drawn in one pass, point
 * after point, in the order the curve has always been drawn: each new
 * column's run line and the segment into it, then the point's marker tried.
 * Each curve is drawn on one processor and on all the process may use, so
 * that the parts, the runs joined across them and a part of more runs than
 * its table are all met. */
#include <algorithm>
#include <cmath>
#include <functional>
#include <sched.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "curve_page.h"
#include "pixels.h"

namespace
{

struct PartsCase {
    const char *name;
    std::function<Curve()> make;
    std::vector<Window> windows;
};

void PrintTo(const PartsCase &c, std::ostream *os)
{
    *os << c.name;
}

unsigned next_noise(unsigned *r)
{
    *r = *r * 1103515245 + 12345;
    return (*r >> 16) % 1000;
}

/* x rising from 0 to 1, a slow wave, and noise of `noise` of the height */
Curve wave(int n, double noise)
{
    Curve c;
    unsigned r = 99;
    for (int k = 0; k < n; k++)
        c.add((double)k / n, std::sin(k * 30.0 / n) + next_noise(&r) * 1e-3 * noise);
    return c;
}

/* a phase portrait: x falls and rises on every turn */
Curve spiral(void)
{
    Curve c;
    for (int k = 0; k < 1200000; k++) {
        double t = k * 1e-4, r = 1 - k * 5e-7;
        c.add(r * std::cos(t), r * std::sin(1.01 * t));
    }
    return c;
}

/* rising but for one step back near the end, and x scattered over the
 * frame in the middle: a part of more runs than its table holds */
Curve step_back_and_scatter(void)
{
    Curve c = wave(1600000, 0.02);
    unsigned r = 5;
    for (int k = 600000; k < 700000; k++)
        c.x[k] = next_noise(&r) * 1e-3;
    c.x[1500000] = c.x[1499990];
    return c;
}

const PartsCase parts_cases[] = {
    {"Wave", [] { return wave(2000000, 0.01); }, {FIT, {0.2, 0.4, -0.5, 1}}},
    {"NoiseOverTheFrame", [] { return wave(1500000, 3); }, {FIT, {0.45, 0.55, -1, 4}}},
    {"Spiral", spiral, {FIT, {-0.5, 0.5, -0.2, 0.9}}},
    {"StepBackAndScatter", step_back_and_scatter, {FIT, {0.3, 0.9, -1.2, 1.2}}},
};

/* the rule the curve is drawn by, in one pass over the points */
void one_pass(const FRAMEMAP *map, const paperstrc *paper, const Curve &c)
{
    struct Pixel {
        int32_t col, row;
    };
    const int32_t n = (int32_t)c.x.size(), w = xfmax - xfmin, h = yfmax - yfmin;
    auto at = [&](int32_t i) { return Pixel{map_column(map, c.x[i]), map_row(map, c.y[i])}; };
    auto segment = [&](int32_t a, int32_t b) {
        curve_segment(map, c.x[a], c.y[a], c.x[b], c.y[b]);
    };
    bool rises = true;
    for (int32_t i = 1; i < n; i++)
        rises = rises && !(c.x[i] < c.x[i - 1]);
    enum { AHEAD, ON, DONE } marks = rises ? AHEAD : ON;
    Pixel last = at(0);
    int32_t first = 0, high = 0, low = 0;
    Pixel run = at(0), high_at = run, low_at = run;
    segment(0, 0);
    for (int32_t i = 0; i < n; i++) {
        const Pixel p = at(i);
        if (p.col != run.col) {
            if (i - 1 != first)
                segment(high, low);
            segment(i - 1, i);
            first = high = low = i;
            run = high_at = low_at = p;
        } else {
            if (p.row < high_at.row)
                high_at = p, high = i;
            if (p.row > low_at.row)
                low_at = p, low = i;
        }
        if (marks == AHEAD && p.col >= 0) {
            marks = ON;
            last = i > 0 ? at(i - 1) : p;
        }
        if (marks == ON && rises && p.col > w)
            marks = DONE;
        if (marks == ON && !(rises && (c.y[i] > paper->yzmax || c.y[i] < paper->yzmin)) &&
            std::abs(p.col - last.col) + std::abs(last.row - p.row) > 50 && p.col >= 0 &&
            p.col <= w && p.row > 0 && p.row < h &&
            print_marker((int16_t)p.col, (int16_t)p.row, paper->marker))
            last = p;
    }
    if (n - 1 != first)
        segment(high, low);
}

class PlotParts : public ::testing::TestWithParam<PartsCase>
{
  protected:
    cpu_set_t all;

    void SetUp() override
    {
        curve_page_set_up();
        ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    }
    void TearDown() override
    {
        sched_setaffinity(0, sizeof all, &all);
    }

    /* the processor this thread runs on alone */
    void one_processor()
    {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; cpu++)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        ASSERT_EQ(usable_processors(), 1);
    }
};

TEST_P(PlotParts, CurveAndMarkersAreThoseOfOnePass)
{
    const PartsCase &pc = GetParam();
    const Curve c = pc.make();
    for (bool alone : {true, false}) {
        if (alone)
            one_processor();
        else
            ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
        for (const Window &listed : pc.windows) {
            const Window w = window_for(c, listed);
            SCOPED_TRACE(std::string(alone ? "one processor" : "every processor") + ", " +
                         window_text(w));
            curve_page(c, w, [&](const FRAMEMAP *map) { one_pass(map, &papers[0], c); });
            const Snapshot want;
            curve_page(c, w);
            std::string first;
            const int differ = screen_diff(want, &first);
            EXPECT_EQ(differ, 0) << differ << " pixels differ from the one pass:" << first;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Curves, PlotParts, testing::ValuesIn(parts_cases),
                         [](const testing::TestParamInfo<PartsCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
