#include "analysis/cutoff.h"

#include <cmath>
#include <limits>

#include "analysis/model.h"
#include "numeric/elementary.h"

namespace quelvane {

std::optional<double> f3db_hz(const Design& design) { return edge_at(Model(design), half_power, design.cutoff_hz); }

double table_cutoff_for(const NormalizedRow& row, Kind kind, double hz) {
    // The row at 1 Hz with unit equal elements, in double.
    Requirements unit;
    unit.kind = kind;
    unit.n = row.order;
    unit.fc = 1.0f;
    unit.equal = 1.0f;
    return hz / f3db_hz(synthesized(unit, row)).value_or(1);
}

std::optional<Requirements> placed(Requirements asked, const NormalizedRow& row) {
    if (asked.cutoff_at == CutoffAt::table) return asked;
    const float given = asked.given_hz > 0 ? asked.given_hz : asked.fc;
    const double hz = table_cutoff_for(row, asked.kind, given);
    if (!(hz <= std::numeric_limits<float>::max() && std::isnormal(static_cast<float>(hz)))) return std::nullopt;
    asked.given_hz = given;
    asked.fc = static_cast<float>(hz);
    return asked;
}

namespace {

// A low-pass cutoff a little higher, a high-pass one a little lower,
// attenuates the pass-band edge a little less: round the cutoff that way.
std::optional<float> away_from_edge(double hz, Kind kind) {
    float fc = static_cast<float>(hz);
    if (kind == Kind::lowpass && fc < hz) fc = std::nextafter(fc, std::numeric_limits<float>::infinity());
    if (kind == Kind::highpass && fc > hz) fc = std::nextafter(fc, 0.0f);
    if (!(fc <= std::numeric_limits<float>::max() && std::isnormal(fc))) return std::nullopt;
    return fc;
}

}  // namespace

std::optional<float> cutoff_for_passband(const NormalizedRow& row, Kind kind, const Passband& pass) {
    Requirements unit;
    unit.kind = kind;
    unit.n = row.order;
    unit.fc = 1.0f;
    unit.equal = 1.0f;
    const Cascade cascade = cascade_of(synthesized(unit, row));
    const double level = math::pow(10.0, -pass.db / 10);
    // The response falls monotonically: halve the interval in the logarithm
    // of the frequency where its power crosses the level.
    const bool low = kind == Kind::lowpass;
    double inside = low ? 1e-4 : 1e4, outside = low ? 1e4 : 1e-4;
    if (power_at(cascade, inside) < level || power_at(cascade, outside) > level) return std::nullopt;
    for (int i = 0; i < 100; ++i) {
        const double middle = std::sqrt(inside * outside);
        (power_at(cascade, middle) >= level ? inside : outside) = middle;
    }
    return away_from_edge(pass.hz / std::sqrt(inside * outside), kind);
}

std::optional<Requirements> placed_by_passband(Requirements asked, const NormalizedRow& row, const Passband& pass) {
    asked.cutoff_at = CutoffAt::table;
    asked.given_hz = 0;
    const std::optional<float> fc = entry_of(asked.family.name).rippled ? away_from_edge(pass.hz, asked.kind)
                                                                        : cutoff_for_passband(row, asked.kind, pass);
    if (!fc) return std::nullopt;
    asked.fc = *fc;
    return asked;
}

}  // namespace quelvane
