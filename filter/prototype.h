// The poles of each family's low-pass prototype, normalized as the table
// is: Butterworth -3 dB at 1 rad/s, Bessel a group delay of 1 s at DC,
// Chebyshev type I the edge of its ripple band at 1 rad/s.
#pragma once

namespace quelvane {

constexpr int least_prototype_order = 2, most_prototype_order = 20;
constexpr double least_ripple_db = 0.01, most_ripple_db = 3;

struct Prototype {
    int order = 0;  // 0: no prototype (an order or a ripple out of range)
    double real_pole = 0;  // odd orders: the pole at s = -real_pole
    int pairs = 0;
    // The complex pairs in ascending Q, natural frequency in rad/s.
    double w0[10] = {}, q[10] = {};
};

// Each family's, for the order from least_prototype_order to
// most_prototype_order; Chebyshev's for a ripple from least_ripple_db to
// most_ripple_db (the others take none).
Prototype butterworth_prototype(double ripple_db, int order);
Prototype bessel_prototype(double ripple_db, int order);
Prototype chebyshev_prototype(double ripple_db, int order);

}  // namespace quelvane
