// The element values of a design: the normalized ones of its family and
// order, scaled to its cutoff and equal element.
#pragma once

#include <optional>

#include "filter/requirements.h"
#include "filter/synthesis.h"

namespace quelvane {

// The highest order a design may have; the table's go to 10, the poles'
// to this.
constexpr int most_order = most_prototype_order;

// The table's row of the family and order, its entries as they stand.
NormalizedRow table_entries(int p, int n);

// Where the requirements' element values come from: the table where asked
// and where it has the family and order, else the poles.
Synthesis synthesis_of(const Requirements& asked);

// The normalized row of the requirements' family and order, as its
// synthesis has it; none where there is none.
std::optional<NormalizedRow> normalized_row(const Requirements& asked);

// c[1]..c[n]: farads for a low-pass design, ohms for a high-pass one; c[0]
// carries nothing.
struct Elements {
    float c[11] = {};
};

// The element values of the requirements from fd[p][n], each stored to
// single precision as the report has them: capacitors for a low-pass
// design, resistors for a high-pass one.
Elements element_values(const Requirements& asked);

// Whether every element value is an ordinary float: a cutoff and an equal
// element far enough apart put them beyond single precision (infinite, zero
// or without their full precision), where nothing can be drawn or built.
bool within_single_precision(const Requirements& asked, const Elements& elements);

// The element value a normalized one stands for at the cutoff and equal
// element, in double precision.
double scaled_element(double normalized, Kind kind, double cutoff_hz, double equal);

}  // namespace quelvane
