/* PARTS: work cut into parts that threads take in turn, for FASTREAD's
 * reading and PLOT's curves of many points, and the processors the
 * process may run on. */
#include <algorithm>
#include <atomic>
#include <exception>
#include <sched.h>
#include <thread>

#include "records.h"

/* sched_getaffinity, not hardware_concurrency: the machine's count had
 * two processors under taskset take turns on fifteen threads */
int16_t usable_processors(void)
{
    cpu_set_t cpus;
    const int n = sched_getaffinity(0, sizeof cpus, &cpus) == 0
                      ? CPU_COUNT(&cpus)
                      : (int)std::thread::hardware_concurrency();
    return (int16_t)(n < 1 ? 1 : n > INT16_MAX ? INT16_MAX : n);
}

void on_threads(int threads, int n, const std::function<void(int t, int k)> &work)
{
    std::atomic<int> next{0};
    auto worker = [&](int t) {
        for (int k; (k = next++) < n;)
            work(t, k);
    };
    std::thread pool[MAX_THREADS];
    int started = 1;
    try {
        for (; started < std::min(std::min(threads, n), MAX_THREADS); started++)
            pool[started] = std::thread(worker, started);
    } catch (const std::exception &) {
    }
    worker(0);
    for (int t = 1; t < started; t++)
        pool[t].join();
}
