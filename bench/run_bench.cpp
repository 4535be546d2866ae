/* curbo's whole run in this process, as curbo-shot makes it without the
 * process around it: read 1 to 5 files of 10 to 400 points, draw the page,
 * leave with Esc, write the PNG. bench/compare times the same run as a
 * program; this one shows how the work grows with the data, apart from the
 * cost of starting a process. The marker images are made by the first run
 * only, as they are once in each process. The PNG writer alone on a full
 * page, too. */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "entry.h"
#include "headless.h"
#include "records.h"
#include "scratch.h"
#include "viewer_reset.h"

static std::string scratch;

static void remove_scratch(void)
{
    for (int f = 0; f < MAXGRAPHS; f++)
        for (int points : {10, 100, 400})
            remove((scratch + "/c" + std::to_string(f) + "_" + std::to_string(points) + ".dat")
                       .c_str());
    remove(scratch.c_str());
}

/* the name of file f (0 to 4) of the given points, made on first use */
static std::string data_file(int f, int points)
{
    if (scratch.empty()) {
        scratch = scratch_folder("velmora_run_bench");
        atexit(remove_scratch);
    }
    const std::string name =
        scratch + "/c" + std::to_string(f) + "_" + std::to_string(points) + ".dat";
    if (access(name.c_str(), R_OK) != 0) {
        FILE *out = fopen(name.c_str(), "wb");
        if (!out)
            abort();
        for (int k = 0; k < points; k++) {
            const double t = 20.0 * k / points;
            fprintf(out, "%.9g,%.9g\r\n", t, std::cos(t * (1 + 0.3 * f)) * std::exp(-0.1 * t));
        }
        fclose(out);
    }
    return name;
}

/* The pictures are written and thrown away: a file on disk would time the
 * file system too (on a disk mounted with discard, freeing the old picture
 * waits for the device). */
static const char PNG_SINK[] = "/dev/null";

/* curbo's messages go to /dev/null while the benchmark runs */
struct quiet_stderr {
    int saved = dup(2);
    quiet_stderr()
    {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(null);
    }
    ~quiet_stderr()
    {
        dup2(saved, 2);
        close(saved);
    }
};

static void BM_curbo_run(benchmark::State &state)
{
    const int files = (int)state.range(0), points = (int)state.range(1);
    std::vector<std::string> names;
    for (int f = 0; f < files; f++)
        names.push_back(data_file(f, points));
    std::vector<char *> argv = {(char *)"curbo"};
    for (std::string &n : names)
        argv.push_back(n.data());
    argv.push_back(nullptr);
    quiet_stderr quiet;
    watch_off(); /* as curbo-shot runs it */
    for (auto _ : state) {
        viewer_reset();
        headless_push_key(KEY_ESC);
        if (curbo_main((int)argv.size() - 1, argv.data()) != 0 || headless_write_png(PNG_SINK) != 0)
            state.SkipWithError("the run failed");
    }
    state.SetItemsProcessed(state.iterations() * files * points);
}
BENCHMARK(BM_curbo_run)
    ->ArgNames({"files", "points"})
    ->ArgsProduct({{1, 2, 3, 4, 5}, {10, 100, 400}})
    ->Unit(benchmark::kMicrosecond);

/* the PNG writer alone, on the page curbo drew from the named files */
static void png_of_page(benchmark::State &state, std::vector<std::string> names)
{
    std::vector<char *> argv = {(char *)"curbo"};
    for (std::string &n : names)
        argv.push_back(n.data());
    argv.push_back(nullptr);
    {
        quiet_stderr quiet;
        viewer_reset();
        headless_push_key(KEY_ESC);
        if (curbo_main((int)argv.size() - 1, argv.data()) != 0)
            state.SkipWithError("the page was not drawn");
    }
    for (auto _ : state)
        if (headless_write_png(PNG_SINK) != 0)
            state.SkipWithError("the write failed");
}

/* five smooth curves of 400 points */
static void BM_png_full_page(benchmark::State &state)
{
    std::vector<std::string> names;
    for (int f = 0; f < MAXGRAPHS; f++)
        names.push_back(data_file(f, MAXPOINTS));
    png_of_page(state, names);
}
BENCHMARK(BM_png_full_page)->Unit(benchmark::kMicrosecond);

/* the five bundled examples bench/compare draws: crossing curves, busier */
static void BM_png_example_page(benchmark::State &state)
{
    std::vector<std::string> names;
    for (const char *f : {"amortizat_x", "amortizat_v", "rezonanta_x", "rezonanta_v", "batai_x"})
        names.push_back(std::string(EXAMPLES_DIR "/") + f + ".dat");
    png_of_page(state, names);
}
BENCHMARK(BM_png_example_page)->Unit(benchmark::kMicrosecond);
