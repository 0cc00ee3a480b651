/*
 * Picks the source of a design's normalized values, the table or the poles, and scales them to the
 * cutoff and equal element. The choice is made in one function, on which the row lookup depends.
 */
#include "filter/elements.h"

#include <cmath>

#include "filter/table.h"

namespace quelvane {

namespace {

constexpr double two_pi = 6.283185307179586;

}  // namespace

NormalizedRow table_entries(int p, int n) {
    NormalizedRow row;
    row.order = n;
    for (int i = 1; i <= n; ++i) row.c[i] = fd[p][n][i];
    return row;
}

Synthesis synthesis_of(const Requirements& asked) {
    const bool in_table = table_row(asked.family).has_value() && asked.n >= 2 && asked.n <= 10;
    return asked.synthesis == Synthesis::table && in_table ? Synthesis::table : Synthesis::poles;
}

std::optional<NormalizedRow> normalized_row(const Requirements& asked) {
    // The dereference holds because synthesis_of answers table only when table_row has a value.
    if (synthesis_of(asked) == Synthesis::table) return table_entries(*table_row(asked.family), asked.n);
    NormalizedRow row;
    if (!normalized_row(asked.family, asked.n, row)) return std::nullopt;
    return row;
}

// Formed left to right in double from the single-precision answers; a
// high-pass design's resistors are the reciprocals of the low-pass
// capacitors.
double scaled_element(double normalized, Kind kind, double cutoff_hz, double equal) {
    const double denominator = cutoff_hz * two_pi * equal;
    // With 1.414, 1000 Hz and 10000 ohms, the low-pass capacitor is 1.414 / 6.283e7, about 22.5
    // nF.
    return (kind == Kind::lowpass ? normalized : 1.0 / normalized) / denominator;
}

// Expects synthesis_of to have given table, since a family without a table row would read row 0.
Elements element_values(const Requirements& asked) {
    Elements e;
    const NormalizedRow row = table_entries(table_row(asked.family).value_or(0), asked.n);
    for (int i = 1; i <= asked.n; ++i) e.c[i] = static_cast<float>(scaled_element(row.c[i], asked.kind, asked.fc, asked.equal));
    return e;
}

bool within_single_precision(const Requirements& asked, const Elements& elements) {
    // Starts at 1 because the unused c[0] is zero, which isnormal rejects.
    for (int i = 1; i <= asked.n; ++i)
        if (!std::isnormal(elements.c[i])) return false;
    return true;
}

}  // namespace quelvane
