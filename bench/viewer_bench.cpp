/* curbo's reading and measuring: fileR on five files of 400 points, as curbo
 * loads them at start, and one step of the data cursor on a full page. */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "gfx.h"
#include "headless.h"
#include "records.h"
#include "scratch.h"

static std::string data_dir;

static void remove_files(void)
{
    for (int f = 0; f < MAXGRAPHS; f++)
        remove((data_dir + "/curve" + std::to_string(f) + ".dat").c_str());
    remove(data_dir.c_str());
}

/* five canonical files of 400 points in a scratch folder, made once */
static const std::string &five_files(void)
{
    if (!data_dir.empty())
        return data_dir;
    data_dir = scratch_folder("velmora_bench");
    atexit(remove_files);
    for (int f = 0; f < MAXGRAPHS; f++) {
        std::string name = data_dir + "/curve" + std::to_string(f) + ".dat";
        FILE *out = fopen(name.c_str(), "wb");
        if (!out)
            abort();
        for (int k = 0; k < MAXPOINTS; k++)
            fprintf(out, "%.9g,%.9g\r\n", k * 0.05, std::sin(k * 0.05 + f) * std::exp(-k * 0.002));
        fclose(out);
    }
    return data_dir;
}

static void BM_fileR_five_files(benchmark::State &state)
{
    const std::string &dir = five_files();
    std::string names[MAXGRAPHS];
    for (int f = 0; f < MAXGRAPHS; f++)
        names[f] = dir + "/curve" + std::to_string(f) + ".dat";
    init_data();
    for (auto _ : state)
        for (int f = 0; f < MAXGRAPHS; f++)
            if (fileR((int16_t)f, names[f].c_str()) != 0)
                state.SkipWithError("fileR failed");
    state.SetItemsProcessed(state.iterations() * MAXGRAPHS * MAXPOINTS);
}
BENCHMARK(BM_fileR_five_files)->Unit(benchmark::kMicrosecond);

/* Each iteration runs the cursor through 2 x STEPS single steps (right, then
 * back left) between its start and its end, so the items counted are steps:
 * erasing the cross-hair, moving, drawing it and refreshing the value window. */
static const int STEPS = 200;

static void BM_cursor_step(benchmark::State &state)
{
    const std::string &dir = five_files();
    std::string name = dir + "/curve0.dat";
    init_data();
    if (fileR(0, name.c_str()) != 0)
        abort();
    char *names[] = {name.data()};
    complete_data(1, names);
    gr_init();
    markers_init();
    gr_clear();
    gr_doit(1, 0);
    for (auto _ : state) {
        for (int i = 0; i < STEPS; i++)
            headless_push_key(KEY_RIGHT);
        for (int i = 0; i < STEPS; i++)
            headless_push_key(KEY_LEFT);
        headless_push_key(KEY_ESC);
        gr_cursor();
    }
    state.SetItemsProcessed(state.iterations() * 2 * STEPS);
}
BENCHMARK(BM_cursor_step)->Unit(benchmark::kMillisecond);
