// PARTS: every part of a job done once, on the threads asked for, and a
// job wanted while another has the helpers done on its caller's thread.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "records.h"

namespace
{

TEST(Parts, EveryPartIsDoneOnceWhateverTheThreads)
{
    for (int threads : {1, 2, 5, MAX_THREADS, MAX_THREADS + 3}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        std::vector<std::atomic<int>> done(97);
        std::atomic<int> beyond{0};
        on_threads(threads, 97, [&](int t, int k) {
            if (t < 0 || t >= std::min(threads, MAX_THREADS))
                beyond++;
            done[k]++;
        });
        int wrong = 0;
        for (auto &d : done)
            wrong += d != 1;
        EXPECT_EQ(wrong, 0) << "parts not done exactly once";
        EXPECT_EQ(beyond, 0) << "a part ran on a thread beyond those asked for";
    }
}

// One job holds a part until the other has ended: the other must not wait
// for it, nor take or lose any of its parts.
TEST(Parts, AJobBesideAnotherRunsOnItsOwnThread)
{
    std::promise<void> entered, go;
    std::shared_future<void> gone = go.get_future().share();
    std::vector<std::atomic<int>> first(8), second(6);
    std::thread holder([&] {
        on_threads(4, 8, [&](int, int k) {
            if (k == 0) {
                entered.set_value();
                gone.wait_for(std::chrono::seconds(10)); // a job that waits for it fails, not hangs
            }
            first[k]++;
        });
    });
    entered.get_future().wait();
    on_threads(4, 6, [&](int t, int k) {
        EXPECT_EQ(t, 0) << "the second job ran on a helper";
        second[k]++;
    });
    int wrong = 0;
    for (auto &d : second)
        wrong += d != 1;
    EXPECT_EQ(wrong, 0) << "the second job's parts not done exactly once";
    EXPECT_EQ(first[0], 0) << "the held part ended early";
    go.set_value();
    holder.join();
    wrong = 0;
    for (auto &d : first)
        wrong += d != 1;
    EXPECT_EQ(wrong, 0) << "the first job's parts not done exactly once";
}

// A helper moves to a processor of its own as it starts, and then takes
// back every processor the process may run on: none is left pinned to one.
TEST(Parts, HelpersKeepEveryProcessorOfTheProcess)
{
    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    if (CPU_COUNT(&mine) < 2)
        GTEST_SKIP() << "the process may run on one processor only";
    const int threads = std::min(CPU_COUNT(&mine), MAX_THREADS);
    std::promise<void> helped;
    std::shared_future<void> helper_ran = helped.get_future().share();
    std::atomic<bool> told{false};
    std::atomic<int> on_helpers{0}, narrowed{0};
    bool waited = false; /* only this thread's parts touch it */
    on_threads(threads, threads * 4, [&](int t, int) {
        if (t == 0) {
            if (!waited) // the helpers get a part while this thread holds its first
                helper_ran.wait_for(std::chrono::seconds(10));
            waited = true;
            return;
        }
        cpu_set_t now;
        if (sched_getaffinity(0, sizeof now, &now) != 0 || !CPU_EQUAL(&now, &mine))
            narrowed++;
        on_helpers++;
        if (!told.exchange(true))
            helped.set_value();
    });
    EXPECT_GT(on_helpers, 0) << "no helper took a part";
    EXPECT_EQ(narrowed, 0) << "a helper ran on fewer processors than the process may";
}

} // namespace
