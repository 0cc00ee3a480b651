#include "report/response_csv.h"

#include <charconv>

#include "tolerances/montecarlo.h"
#include "analysis/response.h"
#include "report/quantity.h"

namespace quelvane {

namespace {

// Eight significant digits: far more than the filter's own precision.
void add_number(std::string& out, double value) {
    char digits[48];
    out.append(digits, decimal_text(value, 8, digits));
}

void add_response(std::string& out, const Response& r) {
    out += ',';
    add_number(out, r.magnitude_db);
    out += ',';
    add_number(out, r.phase_deg);
    out += ',';
    add_number(out, r.group_delay_s);
}

// Six significant digits, as every Monte Carlo figure.
void add_spread(std::string& out, const Percentiles& p) {
    char digits[48];
    for (const double value : {p.p5, p.p50, p.p95}) {
        out += ',';
        out.append(digits, decimal_text(value, 6, digits));
    }
}

}  // namespace

std::string response_csv(const Result& r, int per_decade) {
    const Design& built = r.built;
    const Design* ideal = r.compared();
    std::string out = "frequency_hz,magnitude_db,phase_deg,group_delay_s";
    if (ideal != nullptr) out += ",ideal_magnitude_db,ideal_phase_deg,ideal_group_delay_s";
    const bool trials = r.trials.count > 0;
    if (trials) out += ",magnitude_db_p5,magnitude_db_p50,magnitude_db_p95";
    out += '\n';
    const Cascade b = cascade_of(built);
    const Cascade i = ideal != nullptr ? cascade_of(*ideal) : Cascade{};
    const std::vector<double> sweep = sweep_of(built.cutoff_hz, per_decade);
    out.reserve(sweep.size() * (ideal != nullptr ? 96 : 56));
    const Band band = trials ? band_of(r.built, r.trials, sweep, false) : Band{};
    for (std::size_t k = 0; k < sweep.size(); ++k) {
        const double hz = sweep[k];
        add_number(out, hz);
        add_response(out, response_at(b, hz));
        if (ideal != nullptr) add_response(out, response_at(i, hz));
        if (trials) add_spread(out, band.magnitude_db[k]);
        out += '\n';
    }
    return out;
}

}  // namespace quelvane
