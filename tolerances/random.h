// Random numbers that every machine, compiler and thread count draws alike.
// Each 64-bit word is a fixed function of where it is drawn: a seed, a
// trial, a part of the filter and the draw for that part. Any trial can so
// be drawn on its own, in any order, on any thread. Words become numbers
// through + - * / and sqrt alone, which IEEE 754 rounds exactly, and the
// logarithm of design/logarithm.h; compiled without fused multiply-adds
// (see CMakeLists.txt), the numbers are the same bits everywhere.
#pragma once

#include <cstdint>

namespace quelvane {

// Where one part's numbers come from.
struct Stream {
    std::uint64_t seed = 0;
    std::uint32_t trial = 0;
    std::uint16_t part = 0;
};

// SplitMix64's output function: a bijection of 64-bit words that mixes
// every bit of its input into every bit of its output.
std::uint64_t splitmix64_mix(std::uint64_t z);

// The word mix(seed + (index + 1) * gamma), gamma = 0x9E3779B97F4A7C15 and
// index = trial * 2^32 + part * 2^16 + draw: SplitMix64 itself, its state
// started at the seed and stepped to the index's place. Index takes every
// (trial, part, draw) to its own 64-bit value and gamma is odd, so for one
// seed no two of them share a counter; another seed reads the same one
// sequence of 2^64 words from another place. The words of (seed, 0, 0,
// draw) are SplitMix64's published sequence from that seed.
std::uint64_t random_word(const Stream& stream, std::uint16_t draw);

// A uniform number in [-1, 1) from the word's top 53 bits: every multiple
// of 2^-52 there, each as likely.
double uniform_of(std::uint64_t word);

// A standard normal number by Marsaglia's polar method: uniform pairs from
// draws (0, 1), then (2, 3) and so on while they fall outside the unit
// circle (a fifth of the time), the first of the two normals they give.
// After 32768 pairs outside (never, in practice) it gives 0.
double standard_normal(const Stream& stream);

enum class Distribution { uniform, normal };

// The factor by which a part of the given tolerance (a fraction: 0.05 for
// 5 %) differs from its nominal value: uniform in [1 - t, 1 + t), or
// normal with the tolerance as three standard deviations, not truncated.
double part_factor(Distribution distribution, double tolerance, const Stream& stream);

}  // namespace quelvane
