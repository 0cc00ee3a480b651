// What a run works out: the design asked for and how it is to be built,
// what it must do, its random builds, and which figures its output needs.
#pragma once

#include "analysis/curves.h"
#include "analysis/limits.h"
#include "analysis/response.h"
#include "analysis/step.h"
#include "filter/opamp.h"
#include "filter/requirements.h"
#include "parts/series.h"
#include "tolerances/blocks.h"
#include "tolerances/trials.h"

namespace quelvane {

// The figures an output shows, each worked out only when one asks for it.
struct Needs {
    bool sections = false;       // each section's figures and the op-amp it needs
    bool filter = false;         // the whole filter's: its -3 dB point and how far the parts move it
    bool sensitivities = false;  // every part's, and the one that moves the pass band most
    bool sweep = false;          // the response over the sweep
    bool delay_peaks = false;    // more points of it where a group delay peaks
    bool monte_carlo = false;    // the random builds' figures
    bool band = false;           // the random builds' band over the sweep
    bool band_delay = false;     // of the group delay too
    bool families = false;       // every family's order for the stop band
    bool step_figures = false;   // the step response's overshoot and settling time
    bool step = false;           // and its output over time
    bool gbw = false;            // the GBW the pass band needs, as built and compensated

    friend Needs operator|(Needs a, const Needs& b) {
        a.sections |= b.sections, a.filter |= b.filter, a.sensitivities |= b.sensitivities;
        a.sweep |= b.sweep, a.delay_peaks |= b.delay_peaks, a.monte_carlo |= b.monte_carlo;
        a.band |= b.band, a.band_delay |= b.band_delay, a.families |= b.families;
        a.step_figures |= b.step_figures, a.step |= b.step, a.gbw |= b.gbw;
        return a;
    }
};

// The noise figures asked for: the resistors' thermal noise at the
// temperature, and the op-amps' own.
struct NoiseAsked {
    bool wanted = false;
    double temperature_c = 25;
    double opamp_voltage = 0;  // V per root hertz, white, in series with the + input
    double opamp_current = 0;  // A per root hertz, into each input
    bool band_given = false;
    double low_hz = 0, high_hz = 0;
};

struct Study {
    Requirements asked;
    bool order_given = true;  // else the smallest order that meets the stop band
    Choice choice;
    OpAmp opamp;              // every section's, in every figure of the built design
    bool compensate = false;  // the parts solved for that op-amp
    NoiseAsked noise;
    double opamp_swing_v = 0;  // the peak output an op-amp reaches; 0 for none given
    Limits limits;
    Trials trials;  // no builds for a count of 0
    int points_per_decade = default_points_per_decade;  // of the sweep
    Span plot_span;  // the sweep's frequencies, when given
    int step_points = default_step_points;  // of the step response over time
    Needs needs;
    // Told, on the calling thread, how much of a long computation is done;
    // may be empty.
    Progress progress;
};

}  // namespace quelvane
