// Each elementary function beside the C library's, over the arguments the
// program's figures give it and over wider ones: what the same bits on
// every platform cost. The time per call is the counter "per_call".
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "numeric/elementary.h"

namespace {

namespace math = quelvane::math;

constexpr int count = 4096;

// Evenly spread in [low, high], or in its logarithm for logarithmic.
std::vector<double> spread(double low, double high, bool logarithmic, unsigned seed = 1) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> uniform(logarithmic ? std::log(low) : low, logarithmic ? std::log(high) : high);
    std::vector<double> xs(count);
    for (double& x : xs) x = logarithmic ? std::exp(uniform(random)) : uniform(random);
    return xs;
}

void per_call(benchmark::State& state) {
    state.counters["per_call"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class F>
void unary(benchmark::State& state, F f, double low, double high, bool logarithmic) {
    const std::vector<double> xs = spread(low, high, logarithmic);
    for (auto _ : state)
        for (const double x : xs) benchmark::DoNotOptimize(f(x));
    per_call(state);
}

template <class F>
void binary(benchmark::State& state, F f, double low_a, double high_a, double low_b, double high_b) {
    const std::vector<double> as = spread(low_a, high_a, low_a > 0), bs = spread(low_b, high_b, false, 2);
    for (auto _ : state)
        for (int i = 0; i < count; ++i) benchmark::DoNotOptimize(f(as[i], bs[i]));
    per_call(state);
}

#define UNARY(name, low, high, logarithmic)                                                                  \
    BENCHMARK_CAPTURE(unary, name##_ours, [](double x) { return math::name(x); }, low, high, logarithmic); \
    BENCHMARK_CAPTURE(unary, name##_libm, [](double x) { return std::name(x); }, low, high, logarithmic)

UNARY(exp, -20.0, 20.0, false);
UNARY(log, 1e-3, 1e9, true);
UNARY(log10, 1e-3, 1e9, true);
UNARY(sin, -10.0, 10.0, false);
UNARY(cos, -10.0, 10.0, false);
UNARY(sinh, -5.0, 5.0, false);
UNARY(cosh, -5.0, 5.0, false);
UNARY(asinh, -100.0, 100.0, false);

// The wider arguments: exp near the ends of its range, sin by Payne and
// Hanek's reduction.
BENCHMARK_CAPTURE(unary, exp_wide_ours, [](double x) { return math::exp(x); }, -740.0, 705.0, false);
BENCHMARK_CAPTURE(unary, exp_wide_libm, [](double x) { return std::exp(x); }, -740.0, 705.0, false);
BENCHMARK_CAPTURE(unary, sin_huge_ours, [](double x) { return math::sin(x); }, 1e7, 1e300, true);
BENCHMARK_CAPTURE(unary, sin_huge_libm, [](double x) { return std::sin(x); }, 1e7, 1e300, true);

// pow(10, y) is how the plot and the response's frequencies step.
BENCHMARK_CAPTURE(binary, pow_ours, [](double x, double y) { return math::pow(x, y); }, 0.1, 100.0, -5.0, 5.0);
BENCHMARK_CAPTURE(binary, pow_libm, [](double x, double y) { return std::pow(x, y); }, 0.1, 100.0, -5.0, 5.0);
BENCHMARK_CAPTURE(binary, pow_10_ours, [](double x, double y) { return math::pow(10 + 0 * x, y); }, 1.0, 1.0, -3.0,
                  9.0);
BENCHMARK_CAPTURE(binary, pow_10_libm, [](double x, double y) { return std::pow(10 + 0 * x, y); }, 1.0, 1.0, -3.0,
                  9.0);
BENCHMARK_CAPTURE(binary, atan2_ours, [](double y, double x) { return math::atan2(y, x); }, -1.0, 1.0, -1.0, 1.0);
BENCHMARK_CAPTURE(binary, atan2_libm, [](double y, double x) { return std::atan2(y, x); }, -1.0, 1.0, -1.0, 1.0);

}  // namespace

BENCHMARK_MAIN();
