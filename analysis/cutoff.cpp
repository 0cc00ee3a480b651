#include "analysis/cutoff.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "analysis/response.h"
#include "filter/table.h"

namespace quelvane {

double f3db_hz(const Design& design) { return edge_at(cascade_of(design), 0.5, design.cutoff_hz); }

double table_cutoff_for(Family family, Kind kind, int order, double hz) {
    // The row at 1 Hz with unit equal elements, in double.
    Design row = synthesized({family, kind, order, 1.0f, 1.0f});
    for (int i = 1; i <= order; ++i) {
        const double entry = fd[row_of(family)][order][i];
        element(row, i).value = (kind == Kind::lowpass ? entry : 1 / entry) / (2 * std::numbers::pi);
    }
    return hz / f3db_hz(row);
}

Requirements placed(Requirements asked) {
    if (asked.cutoff_at == CutoffAt::table) return asked;
    const float given = asked.given_hz > 0 ? asked.given_hz : asked.fc;
    const double hz = table_cutoff_for(asked.family, asked.kind, asked.n, given);
    asked.given_hz = given;
    asked.fc = hz <= std::numeric_limits<float>::max() && std::isnormal(static_cast<float>(hz)) ? static_cast<float>(hz) : 0;
    return asked;
}

}  // namespace quelvane
