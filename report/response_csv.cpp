/*
 * Builds the CSV in one string: a header, then a row for each sweep point. Whether an optional
 * column group appears is settled once, by whether its data is empty, and the same flags steer
 * header and rows, so both must add the groups in the same order.
 */
#include "report/response_csv.h"

#include "report/quantity.h"

namespace quelvane {

namespace {

// Eight significant digits: far more than the filter's own precision.
constexpr int csv_digits = 8;

void add_response(std::string& out, const Response& r) {
    out += ',';
    append_decimal(out, r.magnitude_db, csv_digits);
    out += ',';
    append_decimal(out, r.phase_deg, csv_digits);
    out += ',';
    append_decimal(out, r.group_delay_s, csv_digits);
}

// Six significant digits, as every Monte Carlo figure.
void add_spread(std::string& out, const Percentiles& p) {
    for (const double value : {p.p5, p.p50, p.p95}) {
        out += ',';
        append_decimal(out, value, 6);
    }
}

}  // namespace

std::string response_csv(const Result& r) {
    const Curves& c = r.curves;
    const bool ideal = !c.ideal.empty(), band = !r.band.magnitude_db.empty(), noise = !r.noise.density.empty();
    std::string out = "frequency_hz,magnitude_db,phase_deg,group_delay_s";
    if (ideal) out += ",ideal_magnitude_db,ideal_phase_deg,ideal_group_delay_s";
    if (band) out += ",magnitude_db_p5,magnitude_db_p50,magnitude_db_p95";
    if (noise) out += ",noise_v_per_sqrt_hz";
    out += '\n';
    // An estimate that counts skipped points too; the string still grows if rows with band or
    // noise run longer.
    out.reserve(c.points.size() * (ideal ? 96 : 56));
    for (std::size_t k = 0; k < c.points.size(); ++k) {
        // A skipped point still advances k: curves, band and noise are read at the point's own
        // index, so each one present needs an entry for every swept point.
        if (!c.points[k].on_sweep) continue;
        append_decimal(out, c.points[k].hz, csv_digits);
        add_response(out, c.built[k]);
        if (ideal) add_response(out, c.ideal[k]);
        if (band) add_spread(out, r.band.magnitude_db[k]);
        if (noise) {
            out += ',';
            append_decimal(out, r.noise.density[k], csv_digits);
        }
        out += '\n';
    }
    return out;
}

}  // namespace quelvane
