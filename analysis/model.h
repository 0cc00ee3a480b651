// A built filter ready to be evaluated at any frequency, as its figures are
// told: with an ideal op-amp the cascade of its sections' own transfer
// functions; with a real one the whole circuit, each section loading the
// one before it.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/response.h"

namespace quelvane {

class Model {
public:
    explicit Model(const Design& design);

    bool ideal() const { return !circuit_.has_value(); }
    bool lowpass() const { return cascade_.lowpass; }

    // |H| squared at hz.
    double power_at(double hz) const;
    // The phase is left at 0 without with_phase; with it, one point of a
    // real op-amp's circuit costs about a sweep: ask for a sweep instead.
    Response response_at(double hz, bool with_phase = true) const;
    // Rising frequencies, the phase followed from one to the next.
    std::vector<Response> responses_at(std::span<const double> hz) const;
    double delay_at(double hz) const;

    const Cascade& cascade() const { return cascade_; }

private:
    Cascade cascade_;
    std::optional<Circuit> circuit_;
};

// Where the power gain first reaches level on the way from the stop band
// into the pass band, from a decade beyond from_hz to a decade inside;
// none when it does not reach it there.
std::optional<double> edge_at(const Model& model, double level, double from_hz);

}  // namespace quelvane
