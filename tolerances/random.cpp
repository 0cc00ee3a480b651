/*
 * Computes a part's factor from its stream alone, with no state kept between calls. Words from
 * random_word pass through uniform_of, and standard_normal takes as many as its rejections need.
 * Draws are numbered within each stream, so a rejection for one part leaves the others' numbers
 * unchanged.
 */
#include "tolerances/random.h"

#include <cmath>

#include "numeric/logarithm.h"

namespace quelvane {

namespace {

constexpr std::uint64_t golden_gamma = 0x9E3779B97F4A7C15;  // 2^64 over the golden ratio, odd

// The fields fill separate bits: trial 1, part 2, draw 3 give 0x100020003.
constexpr std::uint64_t index_of(const Stream& s, std::uint16_t draw) {
    return static_cast<std::uint64_t>(s.trial) << 32 | static_cast<std::uint64_t>(s.part) << 16 | draw;
}

}  // namespace

std::uint64_t splitmix64_mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
}

std::uint64_t random_word(const Stream& stream, std::uint16_t draw) {
    return splitmix64_mix(stream.seed + (index_of(stream, draw) + 1) * golden_gamma);
}

double uniform_of(std::uint64_t word) {
    // An integer in [-2^52, 2^52), converted exactly and scaled by a power of two.
    const auto top = static_cast<std::int64_t>(word >> 11) - (std::int64_t{1} << 52);
    // Word 0 gives -1, and all ones gives 1 - 2^-52.
    return static_cast<double>(top) * 0x1p-52;
}

double standard_normal(const Stream& stream) {
    constexpr unsigned draws = 1u << 16;
    // The counter is wider than 16 bits so that it can pass 65535 and end the loop.
    for (unsigned draw = 0; draw + 1 < draws; draw += 2) {
        const double u = uniform_of(random_word(stream, static_cast<std::uint16_t>(draw)));
        const double v = uniform_of(random_word(stream, static_cast<std::uint16_t>(draw + 1)));
        const double s = u * u + v * v;
        // Inside the circle the logarithm is negative, so the root is real; s == 0 would divide by
        // zero.
        if (s >= 1 || s == 0) continue;
        return u * std::sqrt(-2 * natural_log(s) / s);
    }
    return 0;
}

double part_factor(Distribution distribution, double tolerance, const Stream& stream) {
    if (distribution == Distribution::uniform) return 1 + tolerance * uniform_of(random_word(stream, 0));
    // With tolerance 0.03, a normal draw of 2 gives 1.02.
    return 1 + tolerance / 3 * standard_normal(stream);
}

}  // namespace quelvane
