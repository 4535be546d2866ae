/* How long a key waits while curbo reads a large file again: FILE is read
 * with every point and watched as curbo watches it, then replaced ROUNDS
 * times by a copy of itself renamed into place (a new file, read whole).
 * In each round a key is typed every millisecond (faster than anyone
 * types; a key in every wait would take a processor from the reader), and
 * the main menu's wait is timed from each key to its answer: the first
 * (it starts the read), those while the read runs, and the wait that takes
 * the new points once it is done; beside them the read itself and one
 * redraw of the page, which the main menu does after every key. Prints one
 * line each, in ms: the median over the rounds, and the largest.
 *     reread_keys FILE [ROUNDS] */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gfx.h"
#include "headless.h"
#include "records.h"
#include "scratch.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

static double ms_since(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

static void print(const char *what, std::vector<double> v)
{
    if (v.empty())
        return;
    std::sort(v.begin(), v.end());
    printf("%-36s median %8.3f ms   largest %8.3f ms   (%zu)\n", what, v[v.size() / 2], v.back(),
           v.size());
}

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: reread_keys FILE [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc == 3 ? atoi(argv[2]) : 5;
    const ScratchDir scratch("reread_keys");
    const fs::path dir = scratch.path();
    fs::copy_file(argv[1], dir / "one.dat");
    fs::copy_file(argv[1], dir / "two.dat");
    fs::create_hard_link(dir / "one.dat", dir / "d.dat");
    fs::current_path(dir);

    init_data();
    points_limit = INT32_MAX;
    char name[] = "d.dat";
    char *names[] = {name};
    if (fileR(0, name) != 0)
        return 1;
    const int32_t points = graphs[0].points_nb;
    complete_data(1, names);
    gr_init();
    markers_init();
    watch_start(1, names);

    std::vector<double> first, during, swap, read, page;
    for (int r = 0; r < rounds; r++) {
        /* a new file each round: the two copies in turn */
        fs::create_hard_link(r % 2 == 0 ? "two.dat" : "one.dat", "new.dat");
        fs::rename("new.dat", "d.dat");
        const Clock::time_point began = Clock::now();
        bool started = false;
        for (;;) {
            headless_push_key('k');
            const Clock::time_point asked = Clock::now();
            const int16_t answer = watch_wait();
            const double waited = ms_since(asked);
            if (answer == 0) { /* the new points taken, the key still queued */
                swap.push_back(waited);
                read.push_back(ms_since(began));
                headless_clear_keys();
                break;
            }
            x_getch();
            (started ? during : first).push_back(waited);
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const Clock::time_point drawn = Clock::now();
        gr_clear();
        gr_doit(1, 0);
        page.push_back(ms_since(drawn));
        if (graphs[0].points_nb != points) {
            fprintf(stderr, "reread_keys: %d points read again, not %d\n", graphs[0].points_nb,
                    points);
            return 1;
        }
    }
    watch_stop();
    printf("%d points, %d rounds\n", points, rounds);
    print("key while the read starts", first);
    print("key while the read runs", during);
    print("the new points taken", swap);
    print("the read, rename to taken", read);
    print("the page drawn", page);
    fs::current_path("/");
    return 0;
}
