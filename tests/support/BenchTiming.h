// Timing helpers of the benchmarks that report a ratio to a baseline
// measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace glimmora_test {

inline double secondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Seconds of one memset of `bytes`, averaged over `reps`.
inline double memsetSeconds(size_t bytes, int reps)
{
    std::vector<unsigned char> block(bytes);
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; i++) {
        std::memset(block.data(), i, bytes);
        benchmark::ClobberMemory();
    }
    return secondsSince(t0) / reps;
}

}  // namespace glimmora_test
