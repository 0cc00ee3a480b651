// sin and cos: the argument reduced to r in [-pi/4, pi/4] and the quadrant,
// then the minimax polynomials of fdlibm's kernels (errors below 2^-58 on
// that interval), which take r's second part into account.
#include <cmath>
#include <limits>

#include "numeric/elementary.h"
#include "numeric/reduction.h"

namespace quelvane::math {

namespace {

constexpr double quarter_pi = 0x1.921fb54442d18p-1;
constexpr double infinity = std::numeric_limits<double>::infinity();

double sin_kernel(DoubleDouble r) {
    constexpr double s1 = -0x1.5555555555549p-3, s2 = 0x1.111111110f8a6p-7, s3 = -0x1.a01a019c161d5p-13,
                     s4 = 0x1.71de357b1fe7dp-19, s5 = -0x1.ae5e68a2b9cebp-26, s6 = 0x1.5d93a5acfd57cp-33;
    const double x = r.hi, z = x * x, v = z * x;
    const double p = s2 + z * (s3 + z * (s4 + z * (s5 + z * s6)));
    return x - ((z * (0.5 * r.lo - v * p) - r.lo) - v * s1);
}

double cos_kernel(DoubleDouble r) {
    constexpr double c1 = 0x1.555555555554cp-5, c2 = -0x1.6c16c16c15177p-10, c3 = 0x1.a01a019cb159p-16,
                     c4 = -0x1.27e4f809c52adp-22, c5 = 0x1.1ee9ebdb4b1c4p-29, c6 = -0x1.8fae9be8838d4p-37;
    const double x = r.hi, z = x * x, w = z * z;
    const double p = z * (c1 + z * (c2 + z * c3)) + w * w * (c4 + z * (c5 + z * c6));
    const double half_z = 0.5 * z, one_less = 1 - half_z;
    // 1 - z/2 rounded, and what its rounding lost.
    return one_less + (((1 - one_less) - half_z) + (z * p - x * r.lo));
}

}  // namespace

double sin(double x) {
    const double a = std::fabs(x);
    if (a < 0x1p-26) return x;  // x^3/6 is under half an ulp; keeps -0
    if (a <= quarter_pi) return sin_kernel({x});
    if (!(a < infinity)) return x - x;  // NaN for infinities and NaN
    const Reduced reduced = math::reduced(x);
    switch (reduced.quadrant & 3) {
        case 0: return sin_kernel(reduced.r);
        case 1: return cos_kernel(reduced.r);
        case 2: return -sin_kernel(reduced.r);
        default: return -cos_kernel(reduced.r);
    }
}

double cos(double x) {
    const double a = std::fabs(x);
    if (a < 0x1p-27) return 1;  // x^2/2 is under half an ulp of 1
    if (a <= quarter_pi) return cos_kernel({x});
    if (!(a < infinity)) return x - x;
    const Reduced reduced = math::reduced(x);
    switch (reduced.quadrant & 3) {
        case 0: return cos_kernel(reduced.r);
        case 1: return -sin_kernel(reduced.r);
        case 2: return -cos_kernel(reduced.r);
        default: return sin_kernel(reduced.r);
    }
}

}  // namespace quelvane::math
