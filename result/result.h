// A run's result as every writer takes it: what was asked, the exact design,
// the one to build and every figure an output shows, worked out once and
// never changed after; or why there is none.
#pragma once

#include <optional>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/curves.h"
#include "analysis/headroom.h"
#include "analysis/noise.h"
#include "analysis/step.h"
#include "result/study.h"
#include "tolerances/montecarlo.h"

namespace quelvane {

// Why a run has no design, and the exit status that says so.
enum class Refusal {
    none,
    beyond_single_precision,  // the cutoff and the equal element put the element values there
    cutoff_beyond_single_precision,  // the table's cutoff for a -3 dB point there
    no_order,  // no order meets the stop band
    no_parts,  // no parts within the chooser's bounds build a section
    not_compensated,  // a section's parts cannot be solved for the op-amp
};

struct Refused {
    Refusal why = Refusal::none;
    int status = 0;
    double most_db = 0;  // no order: the most any order reaches
    int best_order = 0;  // and which
    int section = 0;     // no parts, not compensated: the first such section, 1-based
    std::optional<double> lowest_gbw_hz;  // not compensated: the lowest GBW that would do, if any
};

// Where a part of the built design comes from: a series (its values are
// that series' own), solved exactly by the chooser where its kind has no
// series, or neither (computed, or the equal element as given).
struct PartSource {
    Series series = Series::none;
    bool solved = false;
};

// One source's share of the output noise power: a resistor, or an op-amp's
// voltage or current noise (its two inputs' together).
struct NoiseShare {
    NoiseKind kind = NoiseKind::resistor;  // voltage, current_plus for the current's, or resistor
    int section = 0;                       // 0-based: the op-amp's
    Part part;                             // the resistor's
    double fraction = 0;
};

// The output noise of the design as built, at its nominal parts.
struct NoiseFigures {
    bool asked = false;  // to be written: --noise or any noise option
    double low_hz = 0, high_hz = 0;  // the band the rms is of
    double temperature_c = 25;
    double rms_v = 0;
    // An ideal op-amp's voltage noise passes to any frequency: its rms grows
    // as the square root of the band's top.
    bool grows_with_band = false;
    std::vector<NoiseShare> shares;  // every source, section by section
    std::vector<double> density;     // V per root hertz at the curves' points, when they are worked out
};

// How large a signal passes unclipped: each section's greatest gain from the
// input, and with the op-amps' swing, the largest input and the dynamic
// range.
struct Headroom {
    Peak peaks[most_sections];
    bool swing_given = false;
    double max_input_v = 0;       // peak
    double dynamic_range_db = 0;  // that input's rms over the output's rms noise
};

// A family's row of the families table: the smallest order that meets the
// stop band, or none; the attenuation there and the largest group delay of
// that order's design, or of the order that comes nearest.
struct FamilyRow {
    Family family;
    int order = 0;  // 0 for none
    double attenuation_db = 0;
    double peak_delay_s = 0;
    double cutoff_hz = 0;  // the table's cutoff of that design
    Step step;             // its figures alone
    bool settles = false;  // else it has none
};

struct Result {
    Requirements asked;  // with its order and table cutoff as designed
    Choice choice;
    OpAmp opamp;  // the built design's
    bool compensated = false;
    // The lowest GBW keeping the pass band within 0.1 dB of the same parts
    // with an ideal op-amp, as built and with the parts compensated for it;
    // none where no GBW does.
    std::optional<double> gbw_for_passband_hz, gbw_for_passband_compensated_hz;
    Limits limits;
    Trials trials;
    int points_per_decade = default_points_per_decade;
    Design exact;
    Design built;  // the exact design itself when the choice is exact
    PartSource sources[4 * most_sections];  // of the built design's parts, as parts_of lists them
    Analysis analysis;
    double stopband_reached_db = 0;  // by the built design, when a stop band is given
    double passband_reached_db = 0;  // its most attenuation over the pass band, when one is given
    bool passband_missed_by_parts = false;  // wherever its cutoff is put near the pass band's
    MonteCarlo monte_carlo;          // of the random builds asked for; none (0 trials) without
    double sweep_low_hz = 0, sweep_high_hz = 0;  // the sweep's ends: the netlist's too
    Curves curves;                   // the response over the sweep, when asked
    Band band;                       // the builds' spread at the curves' points, with builds
    NoiseFigures noise;              // when asked for
    NoiseAsked noise_asked;          // the op-amps' noise and the temperature, for the netlist
    Headroom headroom;
    // Its figures with the figures asked for; its points over time when
    // they are asked for too. No figures for a response that never settles.
    Step step;
    bool step_settles = false;  // it has figures
    bool step_drawn = false;    // the plot shows it
    std::vector<FamilyRow> families;
    Refused refused;

    bool stopband_met() const { return stopband_reached_db >= limits.stopband.db; }
    bool passband_met() const { return passband_reached_db <= limits.passband.db + passband_slack_db; }

    // The exact design, with its ideal op-amp, beside the built one; null
    // when they are one.
    const Design* compared() const { return analysis.compared ? &exact : nullptr; }
};

Result result_of(const Study& study);

}  // namespace quelvane
