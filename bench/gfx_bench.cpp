/* Costs of the core's drawing: a far-off line must cost what its visible
 * part costs, whatever the distance of its end points. */
#include <benchmark/benchmark.h>
#include <climits>

#include "gfx.h"

static void start(void)
{
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
}

static void line_across_the_screen(benchmark::State &state)
{
    start();
    for (auto _ : state)
        line(0, 100, 639, 300);
}
BENCHMARK(line_across_the_screen);

/* the same visible part, with end points a million times farther out */
static void far_off_line(benchmark::State &state)
{
    start();
    const int k = (int)state.range(0);
    for (auto _ : state)
        line(320 - 320 * k, 200 - 100 * k, 320 + 320 * k, 200 + 100 * k);
}
BENCHMARK(far_off_line)->Arg(1)->Arg(1000)->Arg(1000000);

static void line_from_int_min_to_int_max(benchmark::State &state)
{
    start();
    for (auto _ : state)
        line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
}
BENCHMARK(line_from_int_min_to_int_max);

static void text_line(benchmark::State &state)
{
    start();
    for (auto _ : state)
        outtextxy(0, 0, "       Axa (X)    Axa (Y)    <- -> Schimba grafic   (C)ursor  (ESC) End");
}
BENCHMARK(text_line);

static void save_and_restore_a_window(benchmark::State &state)
{
    start();
    static unsigned char block[200 * 100 + 16];
    for (auto _ : state) {
        getimage(100, 100, 299, 199, block);
        putimage(100, 100, block, COPY_PUT);
    }
}
BENCHMARK(save_and_restore_a_window);
