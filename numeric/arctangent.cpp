// atan2: the quadrant and the octant from the signs and the larger of |x|
// and |y|, leaving atan(q) for 0 <= q <= 1; with c the nearest sixteenth to
// q, atan(q) = atan(c) + atan(t), t = (q - c)/(1 + c q), |t| <= 1/32, from a
// table and a short series, all carried in double-double and rounded once.
#include <array>
#include <cmath>
#include <limits>

#include "numeric/double_double.h"
#include "numeric/elementary.h"

namespace quelvane::math {

namespace {

constexpr DoubleDouble pi{0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr DoubleDouble half_pi{0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr DoubleDouble quarter_pi{0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55};
constexpr double three_quarters_pi = 0x1.2d97c7f3321d2p+1;
constexpr double infinity = std::numeric_limits<double>::infinity();

constexpr int steps = 16;

// atan t for |t| <= 1/2 by its Taylor series to t^113, whose first term
// left out is below 2^-118.
constexpr DoubleDouble table_atan(DoubleDouble t) {
    const DoubleDouble t2 = t * t;
    DoubleDouble sum = DoubleDouble{1} / 113.0;
    for (int n = 111; n >= 1; n -= 2) sum = DoubleDouble{1} / static_cast<double>(n) - t2 * sum;
    return t * sum;
}

// atan(i/16) for i = 0 to 16; above 1/2 as pi/4 - atan((1 - c)/(1 + c)).
constexpr std::array<DoubleDouble, steps + 1> sixteenths = [] {
    std::array<DoubleDouble, steps + 1> table{};
    for (int i = 0; i <= steps; ++i) {
        const double c = static_cast<double>(i) / steps;
        table[i] = 2 * i <= steps ? table_atan({c}) : quarter_pi - table_atan(DoubleDouble{1 - c} / (1 + c));
    }
    return table;
}();

// (atan t - t) / t^3 in s = t^2 <= 2^-10: the series to t^13, whose first
// term left out is below 2^-73 of atan t.
double cubic_rest(double s) {
    constexpr double c3 = -1.0 / 3, c5 = 1.0 / 5, c7 = -1.0 / 7, c9 = 1.0 / 9, c11 = -1.0 / 11, c13 = 1.0 / 13;
    return c3 + s * (c5 + s * (c7 + s * (c9 + s * (c11 + s * c13))));
}

// atan(num/den) for 2^-60 den <= num <= den, den within 2^500 of 1.
DoubleDouble atan_ratio(double num, double den) {
    const int i = static_cast<int>(num / den * steps + 0.5);
    const double c = static_cast<double>(i) / steps;
    // t = (num - c den) / (den + c num), both parts in double-double.
    const DoubleDouble c_den = two_product(c, den), c_num = two_product(c, num);
    const DoubleDouble difference = two_sum(num, -c_den.hi);
    const DoubleDouble top = two_sum(difference.hi, difference.lo - c_den.lo);
    const DoubleDouble bottom = two_sum(den, c_num.hi) + DoubleDouble{c_num.lo};
    const DoubleDouble t = top / bottom;
    // atan(h + lo) = atan h + lo / (1 + h^2).
    const double h = t.hi, s = h * h;
    const double tail = h * s * cubic_rest(s) + t.lo * (1 - s);
    const DoubleDouble a = sixteenths[i];
    const DoubleDouble sum = two_sum(a.hi, h);
    return quick_two_sum(sum.hi, sum.lo + a.lo + tail);
}

// The angle in [0, pi] of (x, y) from finite, nonzero |x| and |y|, and x's sign.
double finite_angle(double ay, double ax, bool left) {
    const bool steep = ay > ax;
    double num = steep ? ax : ay, den = steep ? ay : ax;
    DoubleDouble theta;
    if (num < 0x1p-60 * den) {
        theta = {num / den};  // atan q = q to within q^3/3
    } else {
        // Scaled by a power of two, exactly, so that no splitting overflows
        // and no error term underflows.
        const double scale = den > 0x1p500 ? 0x1p-600 : den < 0x1p-500 ? 0x1p600 : 1;
        theta = atan_ratio(num * scale, den * scale);
    }
    if (!left && !steep) return theta.hi;
    // pi/2 - theta, pi - theta or pi/2 + theta, rounded once.
    const DoubleDouble base = steep ? half_pi : pi;
    const double sign = left && steep ? 1 : -1;
    const DoubleDouble sum = two_sum(base.hi, sign * theta.hi);
    return sum.hi + (sum.lo + (base.lo + sign * theta.lo));
}

}  // namespace

double atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double ay = std::fabs(y), ax = std::fabs(x);
    const bool left = std::signbit(x);
    double angle;
    if (ay == 0) {
        angle = left ? pi.hi : 0;
    } else if (ay == infinity) {
        angle = ax != infinity ? half_pi.hi : left ? three_quarters_pi : quarter_pi.hi;
    } else if (ax == 0 || ax == infinity) {
        angle = ax == 0 ? half_pi.hi : left ? pi.hi : 0;
    } else {
        angle = finite_angle(ay, ax, left);
    }
    return std::copysign(angle, y);
}

}  // namespace quelvane::math
