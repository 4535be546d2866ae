/* Helpers of the viewer's fuzz targets: keys decoded from fuzz bytes, the
 * records as a fresh process has them, a page of awkward graphs, and the
 * headless screen compared before and after. */
#pragma once

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>

#include "fuzz_files.h"
#include "gfx.h"
#include "headless.h"
#include "records.h"
#include "screen.h"
#include "test_page.h"
#include "viewer_reset.h"

/* The key a fuzz byte stands for: 0xF0 and up are the extended keys the
 * program binds, every other byte goes to getch as it is (0 starts an
 * extended key of its own, whose scan code is the next byte). */
inline int fuzz_key(uint8_t byte)
{
    static const int extended[] = {
        KEY_LEFT, KEY_RIGHT, KEY_UP,   KEY_DOWN, KEY_INS,       KEY_DEL,
        KEY_HOME, KEY_END,   KEY_PGUP, KEY_PGDN, KEY_CTRL_LEFT, KEY_CTRL_RIGHT,
        KEY_F1,   KEY_ENTER, KEY_ESC,  KEY_BS, /* F1, and plain keys made likelier */
    };
    static_assert(sizeof extended / sizeof extended[0] == 16);
    return byte >= 0xF0 ? extended[byte - 0xF0] : byte;
}

inline void push_fuzz_keys(const uint8_t *data, size_t size)
{
    for (size_t i = 0; i < size; i++) {
        if (data[i] >= 0xF0)
            headless_push_key(fuzz_key(data[i]));
        else
            headless_push_raw(data[i]);
    }
}

/* Enough Esc to leave a dialog or the cursor and then the main menu, one
 * more for an Esc taken as the scan code of a trailing 0. */
inline void push_way_out(void)
{
    for (int i = 0; i < 4; i++)
        headless_push_key(KEY_ESC);
}

/* The screen inside the box is as the snapshot holds it. */
inline void expect_same_screen(const Snapshot &want, int x0, int y0, int x1, int y1,
                               const char *what)
{
    std::string diff = screen_box_diff(want, x0, y0, x1, y1);
    if (!diff.empty())
        fuzz_fail("%s: %s", what, diff.c_str());
}

/* Values a data file or the axis dialog can put into the records: the
 * awkward ones are as likely as the plain ones. */
inline double table_value(uint8_t b)
{
    static const double values[] = {0.0,      1.0,      -1.0,      0.5,    2.5,   -7.0,   123.456,
                                    1e-300,   5e-324,   1e238,     -1e238, 1e300, -1e300, DBL_MAX,
                                    -DBL_MAX, HUGE_VAL, -HUGE_VAL, 1e15,   -1e15, 3.0};
    static_assert(sizeof values / sizeof values[0] == 20);
    return values[b % 20];
}

inline uint8_t take_byte(const uint8_t *&data, size_t &size)
{
    if (size == 0)
        return 0;
    size--;
    return *data++;
}

/* The graphs of one fuzz page, in arrays of exactly their point count, so
 * that reading a point beyond the count (or any point of an empty graph)
 * is caught. */
struct fuzz_page {
    std::unique_ptr<double[]> x[MAXGRAPHS], y[MAXGRAPHS];
    int16_t n = 0;
};

/* Builds 1 to 5 graphs from the leading fuzz bytes, papers as start-up
 * leaves them, then log axes and ranges as the dialog may have set them;
 * starts graphics and draws the page as the main loop would. */
inline void fuzz_page_build(fuzz_page &page, const uint8_t *&data, size_t &size)
{
    viewer_reset();
    page.n = (int16_t)(1 + take_byte(data, size) % MAXGRAPHS);
    for (int16_t g = 0; g < page.n; g++) {
        grstrc *r = &graphs[g];
        int16_t count = (int16_t)(take_byte(data, size) % 12);
        double xs[12], ys[12];
        page.x[g].reset(new double[count]);
        page.y[g].reset(new double[count]);
        r->x = page.x[g].get();
        r->y = page.y[g].get();
        for (int k = 0; k < count; k++) {
            xs[k] = table_value(take_byte(data, size));
            ys[k] = table_value(take_byte(data, size));
        }
        page_graph(g, xs, ys, count);
    }
    page_papers(page.n);
    for (int g = 0; g < page.n; g++) {
        paperstrc *p = &papers[g];
        uint8_t how = take_byte(data, size);
        if (how & 1) {
            p->x_transform = scales[SCALE_LOG].to;
            p->x_transforminv = scales[SCALE_LOG].back;
        }
        if (how & 2) {
            p->y_transform = scales[SCALE_LOG].to;
            p->y_transforminv = scales[SCALE_LOG].back;
        }
        if (how & 4) { /* a range typed into the dialog: low below high */
            double a = table_value(take_byte(data, size)), b = table_value(take_byte(data, size));
            if (a < b) {
                p->xzmin = a;
                p->xzmax = b;
            }
        }
        if (how & 8) {
            double a = table_value(take_byte(data, size)), b = table_value(take_byte(data, size));
            if (a < b) {
                p->yzmin = a;
                p->yzmax = b;
            }
        }
        if (how & 16) {
            p->nr_int_x = (int16_t)(2 + take_byte(data, size));
            p->nr_int_y = (int16_t)(2 + take_byte(data, size));
        }
    }
    papers[0].show_axe = 0;
    actpaper = (int16_t)(take_byte(data, size) % page.n);
    papers[actpaper].show_axe = 1;

    static bool started = false;
    if (!started) {
        gr_init();
        markers_init();
        started = true;
    }
    gr_clear();
    gr_doit(page.n, actpaper);
}

/* What the page's papers must hold whatever the user did. */
inline void expect_sound_papers(int16_t n)
{
    for (int i = 0; i < n; i++) {
        const paperstrc *p = &papers[i];
        if (p->nr_int_x < 2 || p->nr_int_y < 2)
            fuzz_fail("paper %d has %d x %d intervals", i, p->nr_int_x, p->nr_int_y);
        const SCALE &x = scales[scale_of(p->x_transform)], &y = scales[scale_of(p->y_transform)];
        if (p->x_transform != x.to || p->x_transforminv != x.back || p->y_transform != y.to ||
            p->y_transforminv != y.back)
            fuzz_fail("paper %d holds a transform of one pair and an inverse of another", i);
        if (p->on_screen != i)
            fuzz_fail("paper %d shows graph %d", i, p->on_screen);
        if ((p->show_axe != 0) != (i == actpaper))
            fuzz_fail("paper %d has show_axe %d with paper %d active", i, p->show_axe, actpaper);
    }
}
