// The six response families of the normalized table, and what tells them apart.
#pragma once

namespace quelvane {

// In the order of the table's rows.
enum class Family { butterworth, bessel, chebyshev_quarter_db, chebyshev_half_db, chebyshev_1_db, chebyshev_2_db };

constexpr Family families[] = {Family::butterworth,       Family::bessel,         Family::chebyshev_quarter_db,
                               Family::chebyshev_half_db, Family::chebyshev_1_db, Family::chebyshev_2_db};

// The table's row p of the family.
constexpr int row_of(Family family) { return static_cast<int>(family); }

constexpr bool is_chebyshev(Family family) { return row_of(family) >= 2; }

// The pass-band ripple in dB; 0 for Butterworth and Bessel.
constexpr double ripple_db(Family family) {
    constexpr double ripples[] = {0, 0, 0.25, 0.5, 1.0, 2.0};
    return ripples[row_of(family)];
}

}  // namespace quelvane
