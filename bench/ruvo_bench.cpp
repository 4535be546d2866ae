/* Ruvo.exe at real sizes: the whole run as a program, from 10 000 to
 * 10 000 000 points, beside the floor of writing the same bytes into three
 * files in 1 MiB writes and syncing them; and the text of its numbers, its
 * own formatter against to_chars. The runs go to a scratch folder under
 * TMPDIR (the disk unless TMPDIR says otherwise). */
#include "number_text.h"
#include "scratch.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

static std::string scratch;

static void remove_scratch(void)
{
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
}

static const std::string &scratch_dir(void)
{
    if (scratch.empty()) {
        scratch = scratch_folder("velmora_ruvo_bench");
        atexit(remove_scratch);
    }
    return scratch;
}

/* the input of a run of the given points, the default oscillator over 50 s */
static std::string input(long points)
{
    const std::string name = "n" + std::to_string(points) + ".dat";
    std::ofstream(scratch_dir() + "/" + name) << "durata=50\npuncte=" << points << "\n";
    return name;
}

static void run_ruvo(const std::string &name)
{
    std::string program = RUVO_EXE;
    char *argv[] = {program.data(), const_cast<char *>(name.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, scratch_dir().c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
        abort();
    posix_spawn_file_actions_destroy(&actions);
    int status;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        abort();
}

static uintmax_t results_size(long points)
{
    uintmax_t bytes = 0;
    for (const char *suffix : {"_x.dat", "_v.dat", "_faza.dat"})
        bytes += std::filesystem::file_size(scratch_dir() + "/n" + std::to_string(points) + suffix);
    return bytes;
}

static void BM_ruvo_run(benchmark::State &state)
{
    const std::string name = input(state.range(0));
    for (auto _ : state)
        run_ruvo(name);
    const uintmax_t bytes = results_size(state.range(0));
    state.SetBytesProcessed((int64_t)(bytes * state.iterations()));
    state.SetItemsProcessed(state.range(0) * state.iterations()); // points
}
BENCHMARK(BM_ruvo_run)
    ->ArgName("points")
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/* the same bytes as the run's results, written and synced the way the run
 * writes them: what the disk allows */
static void BM_write_floor(benchmark::State &state)
{
    run_ruvo(input(state.range(0)));
    const uintmax_t bytes = results_size(state.range(0));
    std::vector<char> block(1 << 20, '7');
    for (auto _ : state) {
        for (int f = 0; f < 3; f++) {
            const std::string name = scratch_dir() + "/floor" + std::to_string(f) + ".tmp";
            int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            for (uintmax_t left = bytes / 3; left > 0;) {
                size_t n = left < block.size() ? (size_t)left : block.size();
                if (write(fd, block.data(), n) != (ssize_t)n)
                    abort();
                left -= n;
            }
            fsync(fd);
            close(fd);
            rename(name.c_str(), (scratch_dir() + "/floor" + std::to_string(f)).c_str());
        }
    }
    state.SetBytesProcessed((int64_t)(bytes * state.iterations()));
}
BENCHMARK(BM_write_floor)
    ->ArgName("points")
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/* the values of a run: a damped oscillation, time steps, and some far out */
static const std::vector<double> &values(void)
{
    static std::vector<double> v = [] {
        std::vector<double> all(1000000);
        std::mt19937_64 random(7);
        std::normal_distribution<double> normal(0, 1);
        for (size_t i = 0; i < all.size(); i++)
            all[i] = i % 3 == 0   ? (double)i * 5e-5
                     : i % 3 == 1 ? std::exp(-0.05 * i * 5e-5) * std::cos(i * 5e-5)
                                  : normal(random) * std::exp(4 * normal(random));
        return all;
    }();
    return v;
}

static void BM_number_text(benchmark::State &state)
{
    char buf[NUMBER_TEXT_MAX];
    for (auto _ : state)
        for (double v : values())
            benchmark::DoNotOptimize(number_text(buf, v));
    state.SetItemsProcessed((int64_t)(values().size() * state.iterations()));
}
BENCHMARK(BM_number_text)->Unit(benchmark::kMillisecond);

static void BM_to_chars_general_9(benchmark::State &state)
{
    char buf[NUMBER_TEXT_MAX];
    for (auto _ : state)
        for (double v : values())
            benchmark::DoNotOptimize(
                std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 9).ptr);
    state.SetItemsProcessed((int64_t)(values().size() * state.iterations()));
}
BENCHMARK(BM_to_chars_general_9)->Unit(benchmark::kMillisecond);
