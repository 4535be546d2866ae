/* A curbo page on the headless screen: five papers of 400 points with
 * markers, axes and legend as the main loop draws them after an axis
 * change (screen and marker table cleared, every curve plotted), and the
 * redraw after a page switch (frame, axes and legend over the curves), and
 * the page zoomed far into curves whose segments all cross the window. */
#include <cmath>

#include <benchmark/benchmark.h>

#include "gfx.h"
#include "records.h"
#include "test_page.h"

static void five_papers(void)
{
    double xs[MAXPOINTS], ys[MAXPOINTS];
    gr_init();
    markers_init();
    init_data();
    for (int16_t p = 0; p < MAXGRAPHS; p++) {
        for (int k = 0; k < MAXPOINTS; k++) {
            xs[k] = k * 0.25;
            ys[k] = 50 + (30 - 5 * p) * std::sin(k / (20.0 + 7 * p)) + 8 * p - 16;
        }
        page_graph(p, xs, ys, MAXPOINTS);
    }
    page_papers(MAXGRAPHS);
    for (paperstrc &pp : papers) {
        pp.xzmin = pp.yzmin = 0;
        pp.xzmax = pp.yzmax = 100;
    }
    actpaper = 0;
}

static void BM_full_page(benchmark::State &state)
{
    five_papers();
    for (auto _ : state) {
        regen_flag = 1;
        gr_clear();
        gr_doit(MAXGRAPHS, 0);
    }
}
BENCHMARK(BM_full_page)->Unit(benchmark::kMicrosecond);

static void BM_redraw_without_curves(benchmark::State &state)
{
    five_papers();
    gr_clear();
    gr_doit(MAXGRAPHS, 0);
    for (auto _ : state) {
        regen_flag = 0;
        gr_doit(MAXGRAPHS, 0);
    }
}
BENCHMARK(BM_redraw_without_curves)->Unit(benchmark::kMicrosecond);

/* Five papers zoomed into a window 2 wide that every segment crosses from
 * ends 1e18 away on either side: each is cut where the true line meets the
 * frame, from sums kept exact. */
static void BM_full_page_far_segments(benchmark::State &state)
{
    five_papers();
    for (int p = 0; p < MAXGRAPHS; p++)
        for (int k = 0; k < MAXPOINTS; k++) {
            graphs[p].x[k] = k % 2 ? 1e18 : -1e18;
            graphs[p].y[k] = graphs[p].x[k] * (p + 1) / 8;
            papers[p].xzmin = papers[p].yzmin = -1;
            papers[p].xzmax = papers[p].yzmax = 1;
        }
    for (auto _ : state) {
        regen_flag = 1;
        gr_clear();
        gr_doit(MAXGRAPHS, 0);
    }
}
BENCHMARK(BM_full_page_far_segments)->Unit(benchmark::kMicrosecond);

/* the clear that precedes every full page, for reading the figure above */
static void BM_clear_only(benchmark::State &state)
{
    five_papers();
    for (auto _ : state)
        gr_clear();
}
BENCHMARK(BM_clear_only)->Unit(benchmark::kMicrosecond);
