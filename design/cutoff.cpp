/*
 * Finds where a design's response falls to half power, and scales a table row so that this point
 * lands on a wanted frequency.
 */
#include "design/cutoff.h"

#include <numbers>

#include "design/response.h"
#include "design/table.h"

namespace quelvane {

double f3db_hz(const Design& design) { return edge_at(cascade_of(design), 0.5, design.cutoff_hz); }

double table_cutoff_for(int family, Kind kind, int order, double hz) {
    // The row at 1 Hz with unit equal elements, in double.
    Design row;
    row.family = family;
    row.kind = kind;
    row.order = order;
    row.cutoff_hz = row.table_cutoff_hz = 1;
    row.equal = 1;
    for (int i = 1; i <= order; ++i) {
        const double entry = fd[family][order][i];
        row.c[i] = (kind == Kind::lowpass ? entry : 1 / entry) / (2 * std::numbers::pi);
    }
    // Frequencies scale together: a row at -3 dB at 1.25 Hz needs 800 Hz to reach it at 1000.
    return hz / f3db_hz(row);
}

}  // namespace quelvane
