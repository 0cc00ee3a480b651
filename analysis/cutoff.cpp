#include "analysis/cutoff.h"

#include <cmath>
#include <limits>

#include "analysis/model.h"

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

}  // namespace quelvane
