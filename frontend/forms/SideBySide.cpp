// Side by side on std::thread.
#include "SideBySide.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

void SideBySide(int Parts, int MaxThreads, const std::function<void(int)> &Work)
{
    std::atomic<int> Next{0};
    auto Run = [&] {
        for (int I; (I = Next.fetch_add(1)) < Parts;)
            Work(I);
    };
    std::vector<std::thread> Threads;
    for (int T = 1; T < std::min(Parts, MaxThreads); ++T) {
        try {
            Threads.emplace_back(Run);
        } catch (const std::system_error &) {
            break; // the threads made share the parts
        }
    }
    Run();
    for (std::thread &Thread : Threads)
        Thread.join();
}
