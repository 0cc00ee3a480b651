#include "report/response_csv.h"

#include <charconv>

#include "design/response.h"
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

}  // namespace

std::string response_csv(const Result& r, int per_decade) {
    const Design& built = r.built;
    const Design* ideal = r.compared();
    std::string out = "frequency_hz,magnitude_db,phase_deg,group_delay_s";
    if (ideal != nullptr) out += ",ideal_magnitude_db,ideal_phase_deg,ideal_group_delay_s";
    out += '\n';
    const Cascade b = cascade_of(built);
    const Cascade i = ideal != nullptr ? cascade_of(*ideal) : Cascade{};
    const std::vector<double> sweep = sweep_of(built.cutoff_hz, per_decade);
    out.reserve(sweep.size() * (ideal != nullptr ? 96 : 56));
    for (const double hz : sweep) {
        add_number(out, hz);
        add_response(out, response_at(b, hz));
        if (ideal != nullptr) add_response(out, response_at(i, hz));
        out += '\n';
    }
    return out;
}

}  // namespace quelvane
