/*
 * Varies a design's part values at random and counts how many of the varied circuits keep to given
 * limits; also finds a half-power frequency and a percentile. For each trial, met_by_builds has
 * drawn_build scale a copy of the parts, takes the poles of that copy and evaluates its gain from
 * them. A draw depends only on seed, trial and part number, with no generator state carried along,
 * so the trials can be split among threads without changing the counts.
 */
#include "shares.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <thread>

namespace test {

namespace {

std::uint64_t splitmix64_word(std::uint64_t seed, std::uint32_t trial, std::uint16_t part) {
    // The low 16 bits are left for a draw number, 0 here. The + 1 makes counter 0 the first word
    // of the sequence, whose state has already advanced once.
    const std::uint64_t counter = (std::uint64_t{trial} << 32 | std::uint64_t{part} << 16) + 1;
    std::uint64_t z = seed + counter * 0x9E3779B97F4A7C15;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
}

double uniform(std::uint64_t word) {
    // The top 53 bits less 2^52, over 2^52: word 0 gives -1, word 2^63 gives 0, and 1 itself is
    // not reached.
    return static_cast<double>(static_cast<std::int64_t>(word >> 11) - (std::int64_t{1} << 52)) / 4503599627370496.0;
}

// Every pole of the design's sections, in rad/s.
Poles poles_of(const DesignCircuit& d) {
    Poles all;
    for (const SectionCircuit& s : d.sections) {
        const Poles p = circuit_poles(s, 0);
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// |H(jw)|^2 of unity-gain sections: 1 at DC (low-pass) or at infinity
// (high-pass), so each pole p contributes |p|^2 or w^2 over |jw - p|^2.
long double power_gain(const Poles& poles, bool lowpass, double hz) {
    const long double w = 2 * std::numbers::pi_v<long double> * hz;
    long double power = 1;
    for (const Complex p : poles) {
        const long double re = p.real(), im = p.imag();
        const long double distance = re * re + (w - im) * (w - im);
        // A real pole at -w0 gives w0^2 / (2 w0^2) = 0.5 at w = w0, for either kind.
        power *= (lowpass ? re * re + im * im : w * w) / distance;
    }
    return power;
}

long double decibels(long double power) { return 10 * std::log10(power); }

}  // namespace

double half_power_hz(const DesignCircuit& d, double near_hz) {
    const Poles poles = poles_of(d);
    const auto passes = [&](double hz) { return power_gain(poles, d.lowpass, hz) >= 0.5L; };
    double outer = d.lowpass ? near_hz * 10 : near_hz / 10, inner = outer;
    // Steps of 0.1 % from the stop band stop at the first frequency that passes, leaving outer
    // just short of it, so the crossing lies between the two.
    while (!passes(inner)) {
        outer = inner;
        inner = d.lowpass ? inner / 1.001 : inner * 1.001;
    }
    for (int i = 0; i < 60; ++i) {
        const double middle = std::sqrt(inner * outer);
        (passes(middle) ? inner : outer) = middle;
    }
    return inner;
}

// Takes its own copy to sort. Needs at least one value and p up to 100: of 10 values, p = 25 gives
// rank 3, index 2; p = 0 is raised to rank 1.
double nearest_rank(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size()) / 100));
    return values[std::max<std::size_t>(rank, 1) - 1];
}

DesignCircuit drawn_build(const DesignCircuit& built, const Draws& draws, std::uint32_t trial) {
    DesignCircuit d = built;
    // Runs on across the sections: with two of order 2, the first takes parts 0 to 3 and the
    // second 4 to 7. Reordering the loops would give parts other draws.
    std::uint16_t part = 0;
    for (SectionCircuit& s : d.sections) {
        // Low-pass sections have series resistors, high-pass ones series capacitors.
        const double series_tolerance = s.lowpass ? draws.resistor_tolerance : draws.capacitor_tolerance;
        const double other_tolerance = s.lowpass ? draws.capacitor_tolerance : draws.resistor_tolerance;
        for (int i = 0; i < s.order; ++i)
            s.series[i] *= 1 + series_tolerance * uniform(splitmix64_word(draws.seed, trial, part++));
        for (int i = 0; i < s.order; ++i)
            s.elements[i] *= 1 + other_tolerance * uniform(splitmix64_word(draws.seed, trial, part++));
    }
    return d;
}

Met met_by_builds(const DesignCircuit& exact, const DesignCircuit& built, const Draws& draws, long trials, double stop_hz,
                  double stop_db, double passband_db) {
    constexpr int points = 601;
    std::vector<double> hz(points);
    // k = 0 is a thousandth of the cutoff (a thousand times it for high-pass), k = 400 a tenth, k
    // = 600 the cutoff itself.
    for (int k = 0; k < points; ++k)
        hz[static_cast<std::size_t>(k)] = exact.cutoff_hz * std::pow(10.0, (exact.lowpass ? -3.0 : 3.0) * (points - 1 - k) / (points - 1));
    const Poles exact_poles = poles_of(exact);
    std::vector<long double> exact_power(points);
    for (int k = 0; k < points; ++k)
        exact_power[static_cast<std::size_t>(k)] = power_gain(exact_poles, exact.lowpass, hz[static_cast<std::size_t>(k)]);
    const auto count = [&](long first, long end, Met& met) {
        for (long trial = first; trial < end; ++trial) {
            const Poles poles = poles_of(drawn_build(built, draws, static_cast<std::uint32_t>(trial)));
            // The largest difference in dB is the logarithm of the largest or
            // the least ratio of the two.
            long double least = 1, largest = 1;
            for (int k = 0; k < points; ++k) {
                const std::size_t at = static_cast<std::size_t>(k);
                const long double ratio = power_gain(poles, built.lowpass, hz[at]) / exact_power[at];
                least = std::min(least, ratio);
                largest = std::max(largest, ratio);
            }
            // Ratios from 0.97 to 1.02 are -0.132 and 0.086 dB, so the deviation is 0.132. Both
            // extremes start at 1, which keeps it from going negative.
            const long double deviation = std::max(decibels(largest), -decibels(least));
            const bool stop = -decibels(power_gain(poles, built.lowpass, stop_hz)) >= stop_db;
            const bool pass = deviation <= passband_db;
            met.stop_band += stop;
            met.pass_band += pass;
            met.both += stop && pass;
        }
    };
    // The circuits' roots take their time: the builds on every core.
    const long threads = std::max(1u, std::thread::hardware_concurrency());
    // Sized before the threads start, so the references they hold stay valid; each thread counts
    // into its own element and needs no lock.
    std::vector<Met> mets(static_cast<std::size_t>(threads));
    std::vector<std::thread> running;
    // Neighbouring ranges share their bound, so no trial is lost or repeated: 10 trials on 4
    // threads split at 2, 5 and 7.
    for (long t = 0; t < threads; ++t)
        running.emplace_back(count, trials * t / threads, trials * (t + 1) / threads, std::ref(mets[static_cast<std::size_t>(t)]));
    // The threads use this function's locals by reference, and their counts are complete only once
    // joined.
    for (std::thread& t : running) t.join();
    Met met;
    for (const Met& m : mets) {
        met.stop_band += m.stop_band;
        met.pass_band += m.pass_band;
        met.both += m.both;
    }
    return met;
}

}  // namespace test
