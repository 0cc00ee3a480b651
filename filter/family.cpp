/*
 * Keeps each family's pole function and table rows together in one constant array, which every
 * lookup here searches, by name or, in both directions, between a ripple and its row index p.
 */
#include "filter/family.h"

namespace quelvane {

namespace {

constexpr TableRow butterworth_rows[] = {{0, 0}};
constexpr TableRow bessel_rows[] = {{0, 1}};
constexpr TableRow chebyshev_rows[] = {{0.25, 2}, {0.5, 3}, {1.0, 4}, {2.0, 5}};

constexpr FamilyEntry entries[] = {
    {FamilyName::butterworth, "butterworth", "Butterworth", false, butterworth_prototype, butterworth_rows},
    {FamilyName::bessel, "bessel", "Bessel", false, bessel_prototype, bessel_rows},
    {FamilyName::chebyshev, "chebyshev", "Chebyshev", true, chebyshev_prototype, chebyshev_rows},
};

}  // namespace

const FamilyEntry& entry_of(FamilyName name) {
    for (const FamilyEntry& e : entries)
        if (e.name == name) return e;
    return entries[0];
}

std::span<const FamilyEntry> family_entries() { return entries; }

Prototype prototype_of(Family family, int order) { return entry_of(family.name).prototype(family.ripple_db, order); }

std::optional<int> table_row(Family family) {
    // The comparison is exact: a Chebyshev ripple of 0.5 gives 3, 0.1 gives none, and Butterworth
    // or Bessel match only with ripple 0.
    for (const TableRow& row : entry_of(family.name).rows)
        if (row.ripple_db == family.ripple_db) return row.p;
    return std::nullopt;
}

Family family_of_row(int p) {
    for (const FamilyEntry& e : entries)
        for (const TableRow& row : e.rows)
            if (row.p == p) return {e.name, row.ripple_db};
    // Reached when p is outside 0 to 5.
    return Family::butterworth;
}

}  // namespace quelvane
