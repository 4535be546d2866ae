/* The page of one paper over a curve of many points, for the tests that
 * hold PLOT's drawing of it to a reference drawn point by point: the
 * curve, the window it is seen through, and the page drawn either as the
 * main loop draws it or without the curve, the reference then drawn on it
 * within the frame. */
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gfx.h"
#include "records.h"
#include "viewer_reset.h"

struct Curve {
    std::vector<double> x, y;
    void add(double a, double b)
    {
        x.push_back(a);
        y.push_back(b);
    }
};

struct Window {
    double xzmin, xzmax, yzmin, yzmax;
};

/* in a case's list of windows: the curve's own extremes */
const Window FIT = {0, 0, 0, 0};

/* the window a file gets from its extremes, for FIT */
inline Window window_for(const Curve &c, Window w)
{
    if (w.xzmin != 0 || w.xzmax != 0)
        return w;
    auto [x0, x1] = std::minmax_element(c.x.begin(), c.x.end());
    auto [y0, y1] = std::minmax_element(c.y.begin(), c.y.end());
    return {*x0, *x1, *y0, *y1};
}

inline std::string window_text(const Window &w)
{
    return "window x " + std::to_string(w.xzmin) + " .. " + std::to_string(w.xzmax) + ", y " +
           std::to_string(w.yzmin) + " .. " + std::to_string(w.yzmax);
}

/* one paper over the file "many.dat", as curbo starts with it */
inline void curve_page_set_up(void)
{
    static char name[] = "many.dat";
    char *names[] = {name};
    gr_init();
    markers_init();
    viewer_reset();
    complete_data(1, names);
}

/* The paper over the curve in the window, as the main loop draws it after
 * a change; with a reference, the page without the curve and then the
 * reference drawn on it, clipped to the frame. */
inline void curve_page(const Curve &c, const Window &w,
                       const std::function<void(const FRAMEMAP *)> &reference = nullptr)
{
    graphs[0].x = const_cast<double *>(c.x.data());
    graphs[0].y = const_cast<double *>(c.y.data());
    graphs[0].points_nb = reference ? 0 : (int32_t)c.x.size();
    papers[0].xzmin = w.xzmin;
    papers[0].xzmax = w.xzmax;
    papers[0].yzmin = w.yzmin;
    papers[0].yzmax = w.yzmax;
    regen_flag = 1;
    gr_clear();
    gr_doit(1, 0);
    if (!reference)
        return;
    struct viewporttype vp;
    getviewsettings(&vp);
    FRAMEMAP map;
    frame_map(&papers[0], &map);
    setviewport(xfmin, yfmin, xfmax, yfmax, 1);
    reference(&map);
    setviewport(vp.left, vp.top, vp.right, vp.bottom, vp.clip);
}
