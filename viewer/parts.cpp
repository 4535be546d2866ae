/* PARTS: work cut into parts that threads take in turn, for FASTREAD's
 * reading and PLOT's curves of many points, and the processors the
 * process may run on.
 * The helper threads are made once, when a first job wants them, and then
 * sleep until the next one: on a busy machine a thread made for a job, and
 * joined after it, kept the job waiting for milliseconds until the machine
 * ran it, even when it found nothing left to do. A job waits only for the
 * helpers that took a part of it; one that wakes after the job is closed
 * goes back to sleep. The helpers' shared state is never freed, for they
 * still sleep on it as the process ends.
 * One job at a time has the helpers: a job wanted while another has them
 * (the page drawn while the watch reads a file on its own thread) runs on
 * its caller's thread alone, rather than wait. */
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <sched.h>
#include <thread>

#include "records.h"

typedef struct {
    std::mutex lock;
    std::condition_variable posted; /* a job for the helpers */
    std::condition_variable left;   /* a helper left the job */
    unsigned job;                   /* the job's number */
    bool open;                      /* helpers may still join it */
    int wanted;                     /* threads the job may have, this one included */
    int inside;                     /* helpers at work on it */
    int n;
    std::atomic<int> next; /* the next part to take */
    const std::function<void(int t, int k)> *work;
} POOL;

static std::mutex jobs; /* held by the job that has the helpers */
static POOL *pool;
static int helpers_nb;

static void spread_out(int t, int maker);
static void helper(int t, int maker);
static void take_parts(int t);

/* sched_getaffinity, not hardware_concurrency: the machine's count had
 * two processors under taskset take turns on fifteen threads */
int16_t usable_processors(void)
{
    cpu_set_t cpus;
    const int n = sched_getaffinity(0, sizeof cpus, &cpus) == 0
                      ? CPU_COUNT(&cpus)
                      : (int)std::thread::hardware_concurrency();
    return (int16_t)std::clamp(n, 1, (int)INT16_MAX);
}

static void take_parts(int t)
{
    for (int k; (k = pool->next++) < pool->n;)
        (*pool->work)(t, k);
}

/* A thread made starts on its maker's processor, and the scheduler left it
 * there for milliseconds while the maker worked on: a read's first round,
 * on two processors, ran on one. So helper t first moves to the t-th of the
 * process's processors after its maker's, and then takes the whole set
 * back, free to move as the machine's load asks. */
static void spread_out(int t, int maker)
{
    cpu_set_t all, one;
    if (maker < 0 || sched_getaffinity(0, sizeof all, &all) != 0 || CPU_COUNT(&all) < 2)
        return;
    int cpu = maker;
    for (int left = (t - 1) % (CPU_COUNT(&all) - 1) + 1; left > 0;) {
        cpu = (cpu + 1) % CPU_SETSIZE;
        left -= cpu != maker && CPU_ISSET(cpu, &all);
    }
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) == 0)
        sched_setaffinity(0, sizeof all, &all);
}

static void helper(int t, int maker)
{
    spread_out(t, maker);
    unsigned seen = 0;
    std::unique_lock<std::mutex> l(pool->lock);
    for (;;) {
        pool->posted.wait(l, [&] { return pool->job != seen; });
        seen = pool->job;
        if (!pool->open || t >= pool->wanted)
            continue;
        pool->inside++;
        l.unlock();
        take_parts(t);
        l.lock();
        if (--pool->inside == 0)
            pool->left.notify_all();
    }
}

void on_threads(int threads, int n, const std::function<void(int t, int k)> &work)
{
    threads = std::min(std::min(threads, n), MAX_THREADS);
    std::unique_lock<std::mutex> mine(jobs, std::defer_lock);
    if (threads > 1 && !mine.try_lock())
        threads = 1;
    if (pool == nullptr && threads > 1) {
        try {
            pool = new POOL();
        } catch (const std::exception &) {
        }
    }
    if (pool == nullptr || threads <= 1) {
        for (int k = 0; k < n; k++)
            work(0, k);
        return;
    }
    try {
        for (const int maker = sched_getcpu(); helpers_nb < threads - 1; helpers_nb++)
            std::thread(helper, helpers_nb + 1, maker).detach();
    } catch (const std::exception &) {
    }
    {
        std::lock_guard<std::mutex> l(pool->lock);
        pool->work = &work;
        pool->n = n;
        pool->next = 0;
        pool->wanted = threads;
        pool->open = true;
        pool->job++;
    }
    pool->posted.notify_all();
    take_parts(0);
    std::unique_lock<std::mutex> l(pool->lock);
    pool->open = false;
    pool->left.wait(l, [] { return pool->inside == 0; });
}
