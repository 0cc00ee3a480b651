#include "builds.h"

#include <numbers>

#include "design/random.h"
#include "design/table.h"

namespace test {

using namespace quelvane;

Design exact_design(int family, Kind kind, int order, double cutoff_hz, double equal) {
    Design d;
    d.family = family;
    d.kind = kind;
    d.order = order;
    d.cutoff_hz = cutoff_hz;
    d.equal = equal;
    const double scale = 2 * std::numbers::pi * cutoff_hz * equal;
    for (int i = 1; i <= order; ++i) {
        const double entry = fd[family][order][i];
        d.c[i] = (kind == Kind::lowpass ? entry : 1 / entry) / scale;
    }
    return d;
}

Design random_build(const Design& exact, double tolerance, std::uint64_t seed, std::uint32_t trial) {
    Design b = exact;
    const auto factor = [&](int part) {
        return part_factor(Distribution::uniform, tolerance, Stream{seed, trial, static_cast<std::uint16_t>(part)});
    };
    b.equal *= factor(0);
    for (int i = 1; i <= exact.order; ++i) b.c[i] *= factor(i);
    return b;
}

}  // namespace test
