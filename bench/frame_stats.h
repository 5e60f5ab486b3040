#pragma once
// Figures of a run of frames, shared by the frame benchmarks: CPU time of the main thread or
// the process, and the mean, p99 and largest of a list of frame times.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

namespace sicbo::bench {

inline double CpuSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct FrameStats {
    double mean = 0, median = 0, p99 = 0, max = 0;
    size_t frames = 0;
};

inline FrameStats Summarise(std::vector<double> times) {
    FrameStats s;
    s.frames = times.size();
    if (times.empty()) return s;
    s.mean = std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(times.size());
    std::sort(times.begin(), times.end());
    s.median = times[times.size() / 2];
    s.p99 = times[std::min(times.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(times.size())))];
    s.max = times.back();
    return s;
}

// Wall milliseconds of `frames` calls of frame, after five that are not counted (the first
// frames upload what is new).
inline FrameStats MeasureMs(int frames, const std::function<void()>& frame) {
    std::vector<double> ms;
    for (int i = 0; i < frames + 5; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        const double t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (i >= 5) ms.push_back(t);
    }
    return Summarise(std::move(ms));
}

inline void PrintMs(const char* name, const FrameStats& s, const FrameStats& empty) {
    std::printf("%-26s median %7.2f ms   p99 %7.2f ms   mean %7.2f ms   median / empty %5.1fx\n", name, s.median, s.p99,
                s.mean, s.median / std::max(empty.median, 1e-3));
}

}  // namespace sicbo::bench
