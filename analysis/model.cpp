/*
 * Settles at construction how a design is evaluated: a circuit is built just for a non-ideal
 * op-amp, and whether it exists then sends each query to the nodal equations or to the cascade.
 * The cascade is kept either way, since lowpass() reads it.
 */
#include "analysis/model.h"

namespace quelvane {

Model::Model(const Design& design) : cascade_(cascade_of(design)) {
    if (!design.opamp.ideal()) circuit_ = circuit_of(design);
}

double Model::power_at(double hz) const {
    return circuit_ ? quelvane::power_at(*circuit_, hz) : quelvane::power_at(cascade_, hz);
}

Response Model::response_at(double hz, bool with_phase) const {
    return circuit_ ? quelvane::response_at(*circuit_, hz, with_phase) : quelvane::response_at(cascade_, hz, with_phase);
}

std::vector<Response> Model::responses_at(std::span<const double> hz) const {
    std::vector<Response> out(hz.size());
    if (circuit_) {
        quelvane::responses_at(*circuit_, hz, out);
    } else {
        for (std::size_t i = 0; i < hz.size(); ++i) out[i] = quelvane::response_at(cascade_, hz[i]);
    }
    return out;
}

double Model::delay_at(double hz) const {
    // The delay does not need the phase, so the costly phase tracking is left out.
    return circuit_ ? quelvane::response_at(*circuit_, hz, false).group_delay_s : quelvane::delay_at(cascade_, hz);
}

std::optional<double> edge_at(const Model& model, double level, double from_hz) {
    if (model.ideal()) return edge_at(model.cascade(), level, from_hz);
    return edge_search(model.lowpass(), level, from_hz, [&](double hz) { return model.power_at(hz); });
}

}  // namespace quelvane
