#include "tolerances/positive_roots.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quelvane {

namespace {

// g(t) at t, and its derivative.
std::pair<double, double> at(const double* g, int degree, double t) {
    double value = g[degree], slope = 0;
    for (int i = degree - 1; i >= 0; --i) {
        slope = slope * t + value;
        value = value * t + g[i];
    }
    return {value, slope};
}

// The root of g between low and high, where g is monotonic and changes
// sign: Newton's method, kept inside the bracket by halving it.
double root_between(const double* g, int degree, double low, double high) {
    const bool rising = at(g, degree, low).first < 0;
    double t = (low + high) / 2;
    for (int i = 0; i < 200 && high - low > 4e-16 * high; ++i) {
        const auto [value, slope] = at(g, degree, t);
        if (value == 0) return t;
        ((value < 0) == rising ? low : high) = t;
        const double next = t - value / slope;
        t = next > low && next < high ? next : (low + high) / 2;
    }
    return t;
}

}  // namespace

// Between 0, the roots of the derivative and a bound beyond every root, g
// is monotonic.
int positive_roots(const double* g, int degree, double* roots) {
    if (degree == 0) return 0;
    if (degree == 1) {
        const double root = -g[0] / g[1];
        roots[0] = root;
        return root > 0 ? 1 : 0;
    }
    double slope[6], turns[6];
    for (int i = 0; i < degree; ++i) slope[i] = (i + 1) * g[i + 1];
    double bound = 0;
    for (int i = 0; i < degree; ++i) bound = std::max(bound, std::abs(g[i] / g[degree]));
    double points[8] = {0};
    const int count = positive_roots(slope, degree - 1, turns);
    std::copy_n(turns, count, points + 1);
    points[count + 1] = 1 + bound;
    int found = 0;
    for (int i = 0; i <= count; ++i) {
        const double low = at(g, degree, points[i]).first, high = at(g, degree, points[i + 1]).first;
        if (high == 0 && i < count)
            roots[found++] = points[i + 1];
        else if ((low < 0) != (high < 0) && low != 0)
            roots[found++] = root_between(g, degree, points[i], points[i + 1]);
    }
    return found;
}

}  // namespace quelvane
