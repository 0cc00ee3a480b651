// The response families, and the table that says what each one is: its
// key and name, whether it has a ripple, and which rows of the normalized
// table hold it.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "filter/prototype.h"

namespace quelvane {

enum class FamilyName { butterworth, bessel, chebyshev };

struct Family {
    FamilyName name = FamilyName::butterworth;
    double ripple_db = 0;  // of a family with a ripple; 0 for the others

    // The families of the table's rows.
    static const Family butterworth, bessel, chebyshev_quarter_db, chebyshev_half_db, chebyshev_1_db, chebyshev_2_db;

    friend constexpr bool operator==(const Family&, const Family&) = default;
};

inline constexpr Family Family::butterworth{FamilyName::butterworth, 0};
inline constexpr Family Family::bessel{FamilyName::bessel, 0};
inline constexpr Family Family::chebyshev_quarter_db{FamilyName::chebyshev, 0.25};
inline constexpr Family Family::chebyshev_half_db{FamilyName::chebyshev, 0.5};
inline constexpr Family Family::chebyshev_1_db{FamilyName::chebyshev, 1.0};
inline constexpr Family Family::chebyshev_2_db{FamilyName::chebyshev, 2.0};

// A row of the normalized table: the ripple it has, and its index p.
struct TableRow {
    double ripple_db;
    int p;
};

// What the program knows of a family, one row a family.
struct FamilyEntry {
    FamilyName name;
    std::string_view key;    // as the JSON and the families table spell it
    std::string_view title;  // as the reports name it
    bool rippled;
    Prototype (*prototype)(double ripple_db, int order);  // its poles, normalized as its table rows are
    std::span<const TableRow> rows;
};

const FamilyEntry& entry_of(FamilyName name);

// Every family the program knows, in the table's order.
std::span<const FamilyEntry> family_entries();

// The poles of the family's prototype of the order; its order is 0 where
// there is none (an order or a ripple out of range).
Prototype prototype_of(Family family, int order);

// The table's row p of the family; none where the table has no row of it
// (a ripple the table leaves out).
std::optional<int> table_row(Family family);

// The family of the table's row p, 0 to 5.
Family family_of_row(int p);

// The families of the table's rows, in their order.
constexpr Family families[] = {Family::butterworth,       Family::bessel,         Family::chebyshev_quarter_db,
                               Family::chebyshev_half_db, Family::chebyshev_1_db, Family::chebyshev_2_db};

}  // namespace quelvane
