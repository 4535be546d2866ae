/* A curbo page on the headless screen: five papers of 400 points with
 * markers, axes and legend as the main loop draws them after an axis
 * change (screen and marker table cleared, every curve plotted), and the
 * redraw after a page switch (frame, axes and legend over the curves), and
 * the page zoomed far into curves whose segments all cross the window. */
#include <cmath>
#include <cstdio>
#include <vector>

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

/* One paper of n points from 0 to 1: a wave with a little noise in every
 * pixel column, as a simulator's long result draws, or noise over the whole
 * frame, where every point tries a marker. */
static void one_long_paper(int32_t n, bool noise_only)
{
    static std::vector<double> x, y;
    x.resize(n);
    y.resize(n);
    unsigned noise = 1;
    for (int32_t k = 0; k < n; k++) {
        noise = noise * 1103515245 + 12345;
        double r = ((noise >> 16) % 1000) * 1e-3;
        x[k] = (double)k / n;
        y[k] = noise_only ? 3 * r - 1.5 : std::sin(k * 100.0 / n) + r / 5;
    }
    five_papers();
    graphs[0].x = x.data();
    graphs[0].y = y.data();
    graphs[0].points_nb = n;
    papers[0].xzmin = 0;
    papers[0].xzmax = 1;
    papers[0].yzmin = -1.5;
    papers[0].yzmax = 1.5;
}

/* the whole page of that paper, markers included */
static void BM_full_page_points(benchmark::State &state)
{
    one_long_paper((int32_t)state.range(0), false);
    for (auto _ : state) {
        regen_flag = 1;
        gr_clear();
        gr_doit(1, 0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_full_page_points)
    ->Arg(10000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond);

static void BM_full_page_noise_points(benchmark::State &state)
{
    one_long_paper((int32_t)state.range(0), true);
    for (auto _ : state) {
        regen_flag = 1;
        gr_clear();
        gr_doit(1, 0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_full_page_noise_points)
    ->Arg(10000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond);
