// What the whole cascade does to a sine: its magnitude, phase and group
// delay, from each section's own transfer function.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "filter/design.h"

namespace quelvane {

struct Response {
    double hz = 0;
    double magnitude_db = 0;
    double phase_deg = 0;      // unwrapped: 0 at DC for a low-pass design
    double group_delay_s = 0;
};

// The cascade of a design, ready to be evaluated at any frequency.
struct Cascade {
    TransferFunction sections[most_sections];
    int orders[most_sections] = {};
    int count = 0;
    bool lowpass = true;
    double scale_hz = 1;
};

Cascade cascade_of(const Design& design);

// The phase is left at 0 without with_phase, which costs the most.
Response response_at(const Cascade& cascade, double hz, bool with_phase = true);

constexpr int default_points_per_decade = 50;

// The sweep's frequencies: per_decade points a decade, from two decades
// below the cutoff to decades_above above it, both ends included.
std::vector<double> sweep_of(double cutoff_hz, int per_decade = default_points_per_decade, int decades_above = 2);

// From low_hz by steps of per_decade a decade, the last point high_hz
// itself, however near the step before it.
std::vector<double> sweep_between(double low_hz, double high_hz, int per_decade);

// The power gain, |H| squared: what the magnitude is without a logarithm.
double power_at(const Cascade& cascade, double hz);

// Where the power gain first reaches level on the way from the stop band
// into the pass band, looked for from a decade beyond from_hz (above it for
// a low-pass design, below it for a high-pass one) to a decade inside; none
// when it does not reach it there.
std::optional<double> edge_at(const Cascade& cascade, double level, double from_hz);

// The same search of any power gain.
std::optional<double> edge_search(bool lowpass, double level, double from_hz, const std::function<double(double)>& power);

// Half the power of the sections' unity gain: the -3 dB level.
constexpr double half_power = 0.5;

// The group delay alone, as response_at has it, for a search.
double delay_at(const Cascade& cascade, double hz);


// The points the pass band is compared at: three decades inside it up to
// the cutoff, finely.
constexpr int pass_band_points = 601;
void pass_band_hz(double cutoff_hz, Kind kind, double hz[pass_band_points]);

}  // namespace quelvane
