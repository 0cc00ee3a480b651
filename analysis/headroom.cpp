#include "analysis/headroom.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/response.h"
#include "numeric/elementary.h"
#include "numeric/logarithm.h"
#include "numeric/peak.h"

namespace quelvane {

namespace {

// Finer than the sharpest peak a section's output has (a Q of 30 is some
// 3 % wide).
constexpr int per_decade = 200;

// Within this of the greatest, a peak counts as the greatest: equal ripples
// differ by their rounding alone.
constexpr double same_peak_db = 0.0002;

// The power gain from the input to each section's output: with an ideal
// op-amp the product of the sections' own transfer functions so far, with
// a real one the whole circuit's, each section loading the one before it.
class SectionPowers {
public:
    explicit SectionPowers(const Design& design)
        : cascade_(cascade_of(design)), circuit_(design.opamp.ideal() ? std::nullopt : std::optional(circuit_of(design))) {}

    void at(double hz, double power[most_sections]) const {
        if (circuit_) {
            Complex gains[most_sections];
            section_gains_at(*circuit_, hz, gains);
            for (int s = 0; s < cascade_.count; ++s) power[s] = std::norm(gains[s]);
            return;
        }
        const Complex x(0, hz / cascade_.scale_hz);
        double so_far = 1;
        for (int s = 0; s < cascade_.count; ++s) {
            const TransferFunction& h = cascade_.sections[s];
            so_far *= std::norm(value_at(h.numerator, x)) / std::norm(value_at(h.denominator, x));
            power[s] = so_far;
        }
    }

private:
    Cascade cascade_;
    std::optional<Circuit> circuit_;
};

double power_of(const SectionPowers& c, int section, double hz) {
    double power[most_sections];
    c.at(hz, power);
    return power[section];
}

// The greatest power between low and high, where it has one peak: a
// golden-section search on a logarithmic scale.
Peak refined(const SectionPowers& c, int section, double low_hz, double high_hz) {
    const double hz =
        math::peak_hz([&](double at_hz) { return power_of(c, section, at_hz); }, low_hz, high_hz, 60, 1e-13);
    return {decibels(power_of(c, section, hz)), hz};
}

}  // namespace

void section_peaks(const Design& design, double low_hz, double high_hz, Peak out[most_sections]) {
    const SectionPowers c(design);
    const int steps = std::max(2, static_cast<int>(std::ceil(math::log10(high_hz / low_hz) * per_decade)));
    std::vector<double> hz(static_cast<std::size_t>(steps) + 1);
    std::vector<double> power(hz.size() * static_cast<std::size_t>(design.count));
    for (int k = 0; k <= steps; ++k) {
        const double f = low_hz * math::pow(high_hz / low_hz, static_cast<double>(k) / steps);
        hz[static_cast<std::size_t>(k)] = f;
        double at[most_sections];
        c.at(f, at);
        for (int s = 0; s < design.count; ++s) power[static_cast<std::size_t>(s * (steps + 1) + k)] = at[s];
    }
    for (int s = 0; s < design.count; ++s) {
        const double* p = &power[static_cast<std::size_t>(s * (steps + 1))];
        std::vector<Peak> peaks;
        // The ends count as they are; a peak between points is refined.
        if (p[0] >= p[1]) peaks.push_back({decibels(p[0]), hz[0]});
        for (int k = 1; k < steps; ++k)
            if (p[k] >= p[k - 1] && p[k] >= p[k + 1])
                peaks.push_back(refined(c, s, hz[static_cast<std::size_t>(k - 1)], hz[static_cast<std::size_t>(k + 1)]));
        if (p[steps] > p[steps - 1]) peaks.push_back({decibels(p[steps]), hz[static_cast<std::size_t>(steps)]});
        double most = peaks.front().gain_db;
        for (const Peak& peak : peaks) most = std::max(most, peak.gain_db);
        for (const Peak& peak : peaks)
            if (peak.gain_db >= most - same_peak_db) {
                out[s] = {most, peak.hz};
                break;
            }
    }
}

}  // namespace quelvane
