#include "parts/gbw.h"

#include <algorithm>
#include <cmath>

#include "analysis/circuit.h"
#include "numeric/elementary.h"
#include "parts/band_power.h"
#include "parts/compensate.h"
#include "parts/compensate_solve.h"

namespace quelvane {

namespace {

// Halving stops at 2 %, inside the 3 % the answer is good to.
constexpr double precision = 1.02;
constexpr double below = 0.97;
constexpr int high_pass_points = 201;  // a decade, as finely as the low-pass band's three

OpAmp with_gbw(OpAmp opamp, double gbw_hz) {
    opamp.gbw_hz = gbw_hz;
    return opamp;
}

void powers_of(const Design& d, const double* hz, int count, double* out) { powers_at(circuit_of(d), hz, count, out); }

// From a first guess, by steps of a factor (four, or less for a close
// guess), to a GBW that is within and one below it that is not; then halved
// between them.
template <class Within>
double bracketed(Within within, double guess, double step, double floor_hz) {
    double low = guess, high = guess;
    if (within(guess)) {
        do {
            high = low;
            low = high / step;
        } while (low > floor_hz && within(low));
    } else {
        do {
            low = high;
            high = std::min(low * step, unlimited_gbw_hz);
        } while (high < unlimited_gbw_hz && !within(high));
    }
    while (high > low * precision) {
        const double middle = std::sqrt(low * high);
        (within(middle) ? high : low) = middle;
    }
    return high;
}

// The lowest GBW that is within, to 3 %: where 0.97 of the one found is
// within too, the deviation is not monotonic there, and the search goes on
// below it.
template <class Within>
std::optional<double> lowest_within(Within within, double guess, double step, double floor_hz) {
    if (!within(unlimited_gbw_hz)) return std::nullopt;
    double found = bracketed(within, guess, step, floor_hz);
    for (int i = 0; i < 8 && found * below > floor_hz && within(found * below); ++i)
        found = bracketed(within, found * below, step, floor_hz);
    return found;
}

// Where the search starts without a guess: a hundred times the cutoff is
// about what a Butterworth pair needs.
double guess_of(const Design& d) { return 100 * d.cutoff_hz; }
constexpr double far_step = 4, near_step = 1.1;
double floor_of(const Design& d) { return d.cutoff_hz / 1000; }

}  // namespace

int gbw_band_hz(const Design& d, double hz[most_gbw_points]) {
    if (d.kind == Kind::lowpass) {
        pass_band_hz(d.cutoff_hz, d.kind, hz);
        std::reverse(hz, hz + pass_band_points);
        return pass_band_points;
    }
    const double factor = math::pow(10.0, 1.0 / (high_pass_points - 1));
    hz[0] = d.cutoff_hz;
    for (int k = 1; k < high_pass_points; ++k) hz[k] = hz[k - 1] * factor;
    return high_pass_points;
}

double largest_ratio(const Design& design, const double* hz, const double* reference, int count, double limit) {
    const Circuit c = circuit_of(design);
    double high = 1, low = 1;
    // Sixteen points at a time, then looked at.
    for (int block = 0; block < count; block += 16) {
        const int size = std::min(16, count - block);
        double power[16];
        powers_at(c, hz + block, size, power);
        for (int k = 0; k < size; ++k) {
            const double ratio = power[k] / reference[block + k];
            high = std::max(high, ratio), low = std::min(low, ratio);
        }
        if (high > limit || low * limit < 1) break;
    }
    return std::max(high, 1 / low);
}

std::optional<double> gbw_for_passband(const Design& built, const OpAmp& opamp, double guess_hz) {
    double hz[most_gbw_points], reference[most_gbw_points];
    const int count = gbw_band_hz(built, hz);
    Design ideal = built;
    ideal.opamp = {};
    powers_of(ideal, hz, count, reference);
    const auto within = [&](double gbw) {
        Design d = built;
        d.opamp = with_gbw(opamp, gbw);
        return largest_ratio(d, hz, reference, count) <= within_passband;
    };
    if (guess_hz > 0) return lowest_within(within, guess_hz, near_step, floor_of(built));
    return lowest_within(within, guess_of(built), far_step, floor_of(built));
}

std::optional<double> gbw_for_passband_compensated(const Design& exact, const OpAmp& opamp) {
    double hz[most_gbw_points], reference[most_gbw_points];
    const int count = gbw_band_hz(exact, hz);
    Design ideal = exact;
    ideal.opamp = {};
    powers_of(ideal, hz, count, reference);
    // Each compensation starts from the parts of the last one that worked,
    // and the circuit's poles from theirs. Where every section alone is
    // compensated but the cascade is not, it is tried again from the exact
    // parts, as compensated() tries it: from elsewhere Newton's method may
    // not reach parts that are there.
    compensating::Known last{exact, {}};
    const auto within = [&](double gbw) {
        compensating::Attempt a = compensating::attempted(exact, with_gbw(opamp, gbw), &last.design, &last);
        if (a.cascade_failed) a = compensating::attempted(exact, with_gbw(opamp, gbw), nullptr, &last);
        if (a.failed_section != 0) return false;
        last = {a.design, a.poles};
        return largest_ratio(a.design, hz, reference, count) <= within_passband;
    };
    return lowest_within(within, guess_of(exact), far_step, floor_of(exact));
}

}  // namespace quelvane
