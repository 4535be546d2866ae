// Side by side: work cut into parts, run on threads of their own.
#pragma once

#include <functional>

// Runs Work(0) to Work(Parts - 1) on up to MaxThreads threads, each part
// once, or here alone when no thread can be had.
void SideBySide(int Parts, int MaxThreads, const std::function<void(int)> &Work);
