// Numbers carried as the unevaluated sum hi + lo of two doubles, for the
// elementary functions' intermediate steps: a result rounded once from
// about twice a double's precision is within a hair of half an ulp.
//
// two_sum and two_product are exact (Knuth's and Dekker's error-free
// transformations) only when every operation rounds on its own: the sources
// that include this compile with -ffp-contract=off, so that no multiply and
// add are fused.
#pragma once

namespace quelvane::math {

// hi + lo, with |lo| no more than about half an ulp of hi.
struct DoubleDouble {
    double hi = 0, lo = 0;
};

// a + b exactly, for any a and b.
constexpr DoubleDouble two_sum(double a, double b) {
    const double s = a + b;
    const double b_part = s - a;
    const double a_part = s - b_part;
    return {s, (a - a_part) + (b - b_part)};
}

// a + b exactly, when |a| >= |b| or a is zero: three operations, not six.
constexpr DoubleDouble quick_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a as hi + lo with each of 26 bits or fewer, so that the product of two
// halves is exact. |a| < 2^995, or the splitting overflows.
constexpr DoubleDouble halves(double a) {
    constexpr double splitter = 0x1p27 + 1;
    const double t = splitter * a;
    const double hi = t - (t - a);
    return {hi, a - hi};
}

// a b exactly, for |a|, |b| < 2^995 unless the error term underflows.
constexpr DoubleDouble two_product(double a, double b) {
    const double p = a * b;
    const DoubleDouble x = halves(a), y = halves(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

// The arithmetic below loses a few ulps of lo at most: about 2^-104 of the
// value, short of that only where a sum cancels.
constexpr DoubleDouble operator+(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble s = two_sum(a.hi, b.hi);
    return quick_two_sum(s.hi, s.lo + (a.lo + b.lo));
}

constexpr DoubleDouble operator-(DoubleDouble a) { return {-a.hi, -a.lo}; }
constexpr DoubleDouble operator-(DoubleDouble a, DoubleDouble b) { return a + -b; }

constexpr DoubleDouble operator*(DoubleDouble a, double b) {
    const DoubleDouble p = two_product(a.hi, b);
    return quick_two_sum(p.hi, p.lo + a.lo * b);
}

constexpr DoubleDouble operator*(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble p = two_product(a.hi, b.hi);
    return quick_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

constexpr DoubleDouble operator/(DoubleDouble a, DoubleDouble b) {
    const double q = a.hi / b.hi;
    const DoubleDouble rest = a - b * q;
    return quick_two_sum(q, rest.hi / b.hi);
}

constexpr DoubleDouble operator/(DoubleDouble a, double b) { return a / DoubleDouble{b}; }

}  // namespace quelvane::math
