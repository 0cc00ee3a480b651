// The whole filter's nodal analysis: with an ideal op-amp it is the
// cascade of the sections' own transfer functions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/circuit.h"
#include "filter/design.h"

namespace {

using namespace quelvane;

Design design_of(Family family, Kind kind, int order, float fc = 1000) {
    return synthesized(Requirements{family, kind, order, fc, kind == Kind::lowpass ? 10e3f : 10e-9f});
}

std::string name_of(Family family, Kind kind, int order) {
    return "family " + std::to_string(row_of(family)) + (kind == Kind::lowpass ? " low" : " high") + "-pass order " +
           std::to_string(order);
}

TEST(CircuitResponse, AnIdealOpAmpGivesTheCascadeOfTheSections) {
    for (Family family : families)
        for (Kind kind : {Kind::lowpass, Kind::highpass})
            for (int order = 2; order <= 10; ++order) {
                const Design d = design_of(family, kind, order);
                const Circuit circuit = circuit_of(d);
                const Cascade cascade = cascade_of(d);
                const std::vector<double> sweep = sweep_of(d.cutoff_hz, 50);
                const std::vector<Response> got = responses_at(circuit, sweep);
                for (std::size_t i = 0; i < sweep.size(); ++i) {
                    const Response want = response_at(cascade, sweep[i]);
                    const std::string what = name_of(family, kind, order) + " at " + std::to_string(sweep[i]);
                    ASSERT_NEAR(got[i].magnitude_db, want.magnitude_db, 1e-12) << what;
                    ASSERT_NEAR(got[i].phase_deg, want.phase_deg, 1e-9) << what;
                    ASSERT_NEAR(got[i].group_delay_s, want.group_delay_s, 1e-12 * std::abs(want.group_delay_s)) << what;
                }
            }
}

}  // namespace
