// Several ways of doing the same work, timed interleaved in one process:
// every round runs each mode once, in order (A B C A B C ...), so a shared
// machine whose speed drifts slows all of them alike. Each mode's sample
// repeats its work often enough to last about sample_seconds; the figures
// are seconds of one piece of work. Printed: per mode the median (minimum,
// maximum), then for every mode but the baseline the median of its
// per-round ratio to the baseline, which holds better than a ratio of
// medians when the machine is shared.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

struct bench_mode {
    const char* label;
    void (*run)();
};

inline double bench_seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double bench_median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Seconds of one run of mode, over a sample of reps runs.
inline double bench_sample(const bench_mode& mode, int reps) {
    auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < reps; k++) mode.run();
    return bench_seconds_since(start) / reps;
}

// Returns the median seconds of one run of each mode, in the modes' order.
inline std::vector<double> bench_interleaved(const char* title, const bench_mode* modes, int count, int baseline,
                                             int rounds, double sample_seconds) {
    std::vector<int> reps(count);
    for (int m = 0; m < count; m++) {
        modes[m].run();  // the first run pays for cold caches and page faults
        double once = bench_sample(modes[m], 1);
        reps[m] = std::max(1, int(sample_seconds / std::max(once, 1e-9) + 0.5));
    }
    std::vector<std::vector<double>> seconds(count);
    for (int r = 0; r < rounds; r++)
        for (int m = 0; m < count; m++) seconds[m].push_back(bench_sample(modes[m], reps[m]));

    std::printf("== %s (%d interleaved rounds)\n", title, rounds);
    std::vector<double> medians(count);
    for (int m = 0; m < count; m++) {
        medians[m] = bench_median(seconds[m]);
        std::printf("  %-12s %10.4f ms a run  (min %.4f, max %.4f; %d runs a sample)\n", modes[m].label,
                    medians[m] * 1e3, *std::min_element(seconds[m].begin(), seconds[m].end()) * 1e3,
                    *std::max_element(seconds[m].begin(), seconds[m].end()) * 1e3, reps[m]);
    }
    for (int m = 0; m < count; m++) {
        if (m == baseline) continue;
        std::vector<double> ratios;
        for (int r = 0; r < rounds; r++) ratios.push_back(seconds[m][r] / seconds[baseline][r]);
        std::printf("  %s / %s: %.2f x the time (per-round ratios: median; min %.2f, max %.2f)\n", modes[m].label,
                    modes[baseline].label, bench_median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()));
    }
    return medians;
}
