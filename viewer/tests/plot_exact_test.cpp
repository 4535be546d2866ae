/* PLOT's curves of many points against the rule they are drawn by: the
 * page's picture of a curve holds every pixel that drawing each of its
 * segments in turn lights, and no other. The data is made to catch a
 * shortcut: one spike or dip among millions of points, x running back,
 * points far outside the window, log scales and the ends of the double
 * range, each seen through a few zooms. */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "curve_page.h"
#include "pixels.h"

namespace
{

struct ExactCase {
    const char *name;
    std::function<Curve()> make;
    bool log_x, log_y;
    std::vector<Window> windows;
};

void PrintTo(const ExactCase &c, std::ostream *os)
{
    *os << c.name;
}

/* a slow wave with a little noise of its own, x rising from 0 to 1 */
Curve wave(int n)
{
    Curve c;
    unsigned noise = 12345;
    for (int k = 0; k < n; k++) {
        noise = noise * 1103515245 + 12345;
        c.add((double)k / n, std::sin(k * 40.0 / n) + ((noise >> 16) % 1000) * 1e-4);
    }
    return c;
}

Curve spike(void)
{
    Curve c = wave(2000000);
    c.y[1234567] = 7;
    return c;
}

Curve dip(void)
{
    Curve c = wave(1000000);
    c.y[654321] = -1e12;
    c.y[654322] = -3;
    return c;
}

/* x goes back and forth over the window in teeth of uneven length, and a
 * spiral whose x falls and rises on every turn */
Curve sawtooth(void)
{
    Curve c;
    for (int k = 0; k < 600000; k++) {
        int tooth = 997 + (k / 997) % 13;
        c.add((k % tooth) * 1.0 / tooth, std::sin(k * 1e-4) + (k % 7) * 0.01);
    }
    return c;
}

Curve spiral(void)
{
    Curve c;
    for (int k = 0; k < 400000; k++) {
        double t = k * 1e-3, r = 1 - k * 2e-6;
        c.add(r * std::cos(t), r * std::sin(1.01 * t));
    }
    return c;
}

/* dense data in 0..1 with points far off on every side, some right after
 * one another */
Curve far_off(void)
{
    Curve c;
    c.add(-1e300, -1e300);
    c.add(-1e12, 5);
    for (int k = 0; k < 300000; k++) {
        double x = k / 300000.0, y = std::cos(x * 30);
        if (k % 50000 == 7)
            y = 1e300;
        if (k % 50000 == 8)
            y = -1e300;
        if (k % 70000 == 9)
            y = 1e15;
        c.add(x, y);
    }
    c.add(1e12, -5);
    c.add(1e300, 1e300);
    return c;
}

/* from 1e-3 to 1e9 in x, y of both signs over many decades */
Curve decades(void)
{
    Curve c;
    for (int k = 0; k < 500000; k++) {
        double x = std::pow(10.0, -3 + k * 12.0 / 500000);
        c.add(x, (k % 2 ? 1 : -1) * std::pow(10.0, (k % 1000) * 0.01) * std::sin(k * 1e-3));
    }
    return c;
}

/* the ends of the double range, subnormals and signed zeros, no NaN and no
 * infinity */
Curve extremes(void)
{
    const double v[] = {DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN, 4.9e-324, -4.9e-324, 0.0, -0.0,
                        1e308,   -1e308,   1e-300,  1,        -1,       0.5,       1e-5};
    Curve c;
    unsigned r = 7;
    for (int k = 0; k < 200000; k++) {
        r = r * 1664525 + 1013904223;
        c.add(v[(r >> 8) % 15], v[(r >> 20) % 15]);
    }
    return c;
}

const ExactCase exact_cases[] = {
    {"Spike",
     spike,
     false,
     false,
     {FIT, {0.6, 0.65, -1, 1.2}, {0.6172835, 0.6172836, -2, 8}, {0, 1, -1.2, 1.2}}},
    {"Dip", dip, false, false, {FIT, {0, 1, -1.2, 1.2}, {0.6543, 0.6544, -4, 2}, {0, 1, -1e13, 0}}},
    {"XRunsBack", sawtooth, false, false, {FIT, {0.25, 0.75, -0.5, 0.5}, {0.3, 0.3001, 0, 1}}},
    {"Spiral", spiral, false, false, {FIT, {-0.2, 0.4, -0.3, 0.1}, {-1e-3, 1e-3, 0.9, 1}}},
    {"FarOff",
     far_off,
     false,
     false,
     {FIT, {0, 1, -1.5, 1.5}, {0.4, 0.5, -1, 1}, {-2e12, 2e12, -10, 10}, {0.5, 0.5 + 1e-9, -1, 1}}},
    {"LogScales",
     decades,
     true,
     true,
     {FIT, {1, 1e3, -100, 100}, {0.01, 0.02, -1, 1}, {1e8, 2e9, -1e10, -1}}},
    {"LogXFarOff", far_off, true, false, {FIT, {1e-3, 1, -1.5, 1.5}}},
    {"Extremes",
     extremes,
     false,
     false,
     {FIT, {-1, 1, -1, 1}, {-1e-300, 1e-300, -1e-300, 1e-300}, {0.5, 1e308, -DBL_MAX, -1}}},
    {"ExtremesLog", extremes, true, true, {FIT, {-1, 1, 0, 1e308}}},
};

class PlotExact : public ::testing::TestWithParam<ExactCase>
{
  protected:
    void SetUp() override
    {
        curve_page_set_up();
        papers[0].marker = 0; /* curves alone: markers have tests of their own */
    }
};

/* each segment drawn in turn, from the dot at the first point on */
void every_segment(const FRAMEMAP *map, const Curve &c)
{
    curve_segment(map, c.x[0], c.y[0], c.x[0], c.y[0]);
    for (size_t k = 1; k < c.x.size(); k++)
        curve_segment(map, c.x[k - 1], c.y[k - 1], c.x[k], c.y[k]);
}

TEST_P(PlotExact, PageHoldsThePixelsOfEverySegment)
{
    const ExactCase &ec = GetParam();
    const Curve c = ec.make();
    papers[0].x_transform = ec.log_x ? ash10 : normal;
    papers[0].x_transforminv = ec.log_x ? ash10inv : normal;
    papers[0].y_transform = ec.log_y ? ash10 : normal;
    papers[0].y_transforminv = ec.log_y ? ash10inv : normal;

    for (const Window &listed : ec.windows) {
        const Window w = window_for(c, listed);
        SCOPED_TRACE(window_text(w));
        curve_page(c, w, [&](const FRAMEMAP *map) { every_segment(map, c); });
        const Snapshot want;
        curve_page(c, w);
        std::string first;
        const int differ = screen_diff(want, &first);
        EXPECT_EQ(differ, 0) << differ << " pixels differ from every segment drawn:" << first;
    }
}

INSTANTIATE_TEST_SUITE_P(Curves, PlotExact, testing::ValuesIn(exact_cases),
                         [](const testing::TestParamInfo<ExactCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
