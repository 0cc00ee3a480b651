#include "filter/denominator.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quelvane {

namespace {

// b[1..3] of 1 + b1 s + b2 s^2 + b3 s^3 by nodal analysis of the circuit,
// s the series parts, e the others. Two poles, series 1 and 2, feedback e0,
// shunt e1; the series sum meets the shunt capacitor (low-pass) or the
// feedback resistor (high-pass).
void two_pole_coefficients(Kind kind, const double* s, const double* e, double b[4]) {
    b[1] = (kind == Kind::lowpass ? e[1] : e[0]) * (s[0] + s[1]);
    b[2] = s[0] * s[1] * e[0] * e[1];
    b[3] = 0;
}

// Three poles: shunt e0 at the first junction, feedback e1, shunt e2 at the
// amplifier's input.
void three_pole_coefficients(Kind kind, const double* s, const double* e, double b[4]) {
    if (kind == Kind::lowpass) {
        b[1] = e[0] * s[0] + e[2] * (s[0] + s[1] + s[2]);
        b[2] = e[2] * (e[0] * s[0] * (s[1] + s[2]) + e[1] * s[2] * (s[0] + s[1]));
    } else {
        b[1] = e[0] * (s[0] + s[1]) + e[1] * (s[1] + s[2]);
        b[2] = e[0] * e[1] * (s[0] * s[1] + s[0] * s[2] + s[1] * s[2]) + e[1] * e[2] * s[1] * s[2];
    }
    b[3] = s[0] * s[1] * s[2] * e[0] * e[1] * e[2];
}

double distance(const double* a, const double* b, int count) {
    double d = 1;
    for (int i = 0; i < count; ++i) d *= std::max(a[i] / b[i], b[i] / a[i]);
    return d;
}

bool within_factor(const double* a, const double* b, int count, double factor) {
    for (int i = 0; i < count; ++i)
        if (!(a[i] * factor >= b[i] && a[i] <= b[i] * factor)) return false;
    return true;
}

// Two poles: b1 = k (s0 + s1) and b2 = s0 s1 e0 e1, with k the element
// that meets the series sum. The series pair is the quadratic's two roots.
bool solve_two_pole(Kind kind, Group group, const Denominator& wanted, double w, double within, Values& values) {
    const double b1 = wanted.d[1] / w, b2 = wanted.d[2] / (w * w);
    Values v = values;
    double* s = v.series;
    double* e = v.computed;
    const int meeting = kind == Kind::lowpass ? 1 : 0;
    if (group == Group::computed) {
        const double k = b1 / (s[0] + s[1]), other = b2 / (s[0] * s[1] * k);
        if (!(k > 0 && other > 0 && std::isfinite(k) && std::isfinite(other))) return false;
        e[meeting] = k;
        e[1 - meeting] = other;
    } else {
        const double sum = b1 / e[meeting], product = b2 / (e[0] * e[1]);
        const double discriminant = sum * sum - 4 * product;
        if (!(discriminant >= 0 && product > 0 && std::isfinite(sum))) return false;
        // The larger root from the sum, the smaller from the product: no
        // cancellation. The two go where they are nearer the parts they
        // replace, the smaller first where that is a tie.
        const double larger = (sum + std::sqrt(discriminant)) / 2, smaller = product / larger;
        const double in_order[2] = {smaller, larger}, swapped[2] = {larger, smaller};
        const bool swap = distance(swapped, values.series, 2) < distance(in_order, values.series, 2);
        s[0] = swap ? larger : smaller;
        s[1] = swap ? smaller : larger;
    }
    const double* reference = group == Group::series ? values.series : values.computed;
    if (!within_factor(group == Group::series ? s : e, reference, 2, within)) return false;
    values = v;
    return true;
}

// A root of a t^2 - l t + c = 0, the larger or the smaller; false for none
// (real and positive).
bool root_of(double a, double l, double c, bool larger, double& root) {
    const double discriminant = l * l - 4 * a * c;
    if (!(discriminant >= 0 && l > 0 && c > 0)) return false;
    const double large = (l + std::sqrt(discriminant)) / (2 * a);
    root = larger ? large : c / (a * large);
    return true;
}

// The parts that give a three-pole denominator follow, all but one, from
// two of its coefficients once that one is given; the third coefficient is
// then a function of it alone, relative(p) = 0, with p the parameter part.
// The parameter is chosen so that the two equations stay regular where the
// parts are equal (equal series parts, as an exact design has, would make a
// sum and a product of two of them a double root). Where the two give a
// quadratic, one of its roots is followed: the one nearer the part it
// replaces where the search starts. It writes the parts and returns false
// where they are not positive.
struct Reduction {
    Kind kind;
    Group group;
    double b1, b2, b3;
    bool larger = true;

    // The part a quadratic gives, if any.
    double* quadratic_part(Values& v) const {
        if (group != Group::series) return nullptr;
        return kind == Kind::lowpass ? &v.series[0] : &v.series[1];
    }

    double& parameter(Values& v) const { return group == Group::series ? v.series[kind == Kind::lowpass ? 1 : 2] : v.computed[kind == Kind::lowpass ? 2 : 1]; }

    bool relative(double p, Values& v, double& f) const {
        double* s = v.series;
        double* e = v.computed;
        const double elements = e[0] * e[1] * e[2], series = s[0] * s[1] * s[2];
        if (kind == Kind::lowpass && group == Group::series) {
            // s1 given: (e0 + e2) s0 + e2 s2 from b1, s0 s2 from b3, b2 left.
            s[1] = p;
            const double product = b3 / (elements * p);
            if (!root_of(e[0] + e[2], b1 - e[2] * p, e[2] * product, larger, s[0])) return false;
            s[2] = product / s[0];
            f = e[2] * (e[0] * s[0] * (s[1] + s[2]) + e[1] * s[2] * (s[0] + s[1])) / b2 - 1;
            return true;
        }
        if (kind == Kind::lowpass) {
            // e2 given: e0 from b1, e1 from b3, b2 left.
            e[2] = p;
            e[0] = (b1 - p * (s[0] + s[1] + s[2])) / s[0];
            e[1] = b3 / (series * e[0] * p);
            f = p * (e[0] * s[0] * (s[1] + s[2]) + e[1] * s[2] * (s[0] + s[1])) / b2 - 1;
            return e[0] > 0;
        }
        if (group == Group::computed) {
            // e1 given: e0 from b1, e2 from b3, b2 left.
            e[1] = p;
            e[0] = (b1 - p * (s[1] + s[2])) / (s[0] + s[1]);
            e[2] = b3 / (series * e[0] * p);
            f = (e[0] * p * (s[0] * s[1] + s[0] * s[2] + s[1] * s[2]) + p * e[2] * s[1] * s[2]) / b2 - 1;
            return e[0] > 0;
        }
        // s2 given: e0 s0 + (e0 + e1) s1 from b1, s0 s1 from b3, b2 left.
        s[2] = p;
        const double product = b3 / (elements * p);
        if (!root_of(e[0] + e[1], b1 - e[1] * p, e[0] * product, larger, s[1])) return false;
        s[0] = product / s[1];
        f = (e[0] * e[1] * (s[0] * s[1] + s[0] * s[2] + s[1] * s[2]) + e[1] * e[2] * s[1] * s[2]) / b2 - 1;
        return true;
    }
};

// b1 is linear in every part: scaling the group's parts so that it holds
// is a first step that follows the other parts' change.
Values scaled_start(const Reduction& r, const Values& values) {
    Values v = values;
    double b[4];
    three_pole_coefficients(r.kind, v.series, v.computed, b);
    double* x = r.group == Group::series ? v.series : v.computed;
    const double scale = r.b1 / b[1];
    for (int i = 0; i < 3; ++i) x[i] *= scale;
    return v;
}

// The secant method on the reduction from the scaled start, each step at
// most halving or doubling the parameter; it gives up once the parameter
// leaves the range within allows, or the parts are no longer positive.
bool secant_three_pole(Reduction r, double within, Values& values) {
    Values v = scaled_start(r, values);
    const double centre = r.parameter(v), lowest = centre / within, highest = centre * within;
    double p0 = centre, f0 = 0, p1 = centre * (1 + 1e-4), f1 = 0;
    if (double* part = r.quadratic_part(v)) {
        const double replaced = *part;
        Values smaller = v;
        r.larger = false;
        const bool small_valid = r.relative(p0, smaller, f0);
        r.larger = true;
        if (!r.relative(p0, v, f0)) return false;
        const double large = *part, small = *r.quadratic_part(smaller);
        r.larger = !small_valid || std::max(large / replaced, replaced / large) <= std::max(small / replaced, replaced / small);
    }
    if (!r.relative(p0, v, f0)) return false;
    for (int i = 0; i < 40; ++i) {
        if (!r.relative(p1, v, f1)) return false;
        // The parts are then as exact as double precision holds them.
        if (std::abs(f1) <= 1e-14 || std::abs(p1 - p0) <= 1e-15 * p1) break;
        // Far from a root the secant wanders; near one it closes in at once.
        if (f1 == f0 || (i >= 3 && std::abs(f1) >= std::abs(f0))) return false;
        const double next = std::clamp(p1 - f1 * (p1 - p0) / (f1 - f0), p1 / 2, p1 * 2);
        p0 = p1, f0 = f1, p1 = next;
        if (!(p1 >= lowest && p1 <= highest)) return false;
    }
    if (!(std::abs(f1) <= 1e-12)) return false;
    const double* reference = r.group == Group::series ? values.series : values.computed;
    if (!within_factor(r.group == Group::series ? v.series : v.computed, reference, 3, within)) return false;
    values = v;
    return true;
}

// The valid end of [valid, invalid] nearest to where the parts stop being
// positive, by halving.
double valid_edge(const Reduction& r, Values& v, double valid, double invalid) {
    double f = 0;
    for (int i = 0; i < 200 && std::abs(invalid - valid) > 1e-15 * valid; ++i) {
        const double middle = (valid + invalid) / 2;
        (r.relative(middle, v, f) ? valid : invalid) = middle;
    }
    return valid;
}

// A root between lo and hi, where relative() is valid throughout and has
// opposite signs at the two, by halving.
double root_between(const Reduction& r, Values& v, double lo, double hi, double f_lo) {
    double f = 0;
    for (int i = 0; i < 200 && hi - lo > 1e-15 * hi; ++i) {
        const double middle = (lo + hi) / 2;
        r.relative(middle, v, f);
        ((f < 0) == (f_lo < 0) ? lo : hi) = middle;
    }
    return lo;
}

// Every root on a fine grid over the parameter's whole range, on either
// root of a quadratic, up to the edges where the parts stop being
// positive; the one nearest to the values given wins.
bool scan_three_pole(Reduction r, double within, Values& values) {
    const double* reference = r.group == Group::series ? values.series : values.computed;
    Values v = values, best = values;
    double best_distance = 0;
    bool found = false;
    const auto consider = [&](double p) {
        double f = 0;
        const double* parts = r.group == Group::series ? v.series : v.computed;
        if (!r.relative(p, v, f) || !within_factor(parts, reference, 3, within)) return;
        if (!found || distance(parts, reference, 3) < best_distance) best = v, best_distance = distance(parts, reference, 3), found = true;
    };
    // 1024 steps of one factor over the range: within^(1/512).
    double step = within;
    for (int i = 0; i < 9; ++i) step = std::sqrt(step);
    const double lowest = r.parameter(v) / within, highest = r.parameter(v) * within;
    for (bool larger : {true, false}) {
        if (!larger && r.quadratic_part(v) == nullptr) break;
        r.larger = larger;
        double p = lowest, f_p = 0;
        bool valid_p = r.relative(p, v, f_p);
        while (p < highest) {
            const double q = std::min(p * step, highest);
            double f_q = 0;
            const bool valid_q = r.relative(q, v, f_q);
            // Where the cell crosses an edge, the part of it that is valid.
            double lo = p, hi = q, f_lo = f_p, f_hi = f_q;
            if (valid_p != valid_q) {
                (valid_p ? hi : lo) = valid_p ? valid_edge(r, v, p, q) : valid_edge(r, v, q, p);
                r.relative(valid_p ? hi : lo, v, valid_p ? f_hi : f_lo);
            }
            if ((valid_p || valid_q) && (f_lo < 0) != (f_hi < 0)) consider(root_between(r, v, lo, hi, f_lo));
            p = q, f_p = f_q, valid_p = valid_q;
        }
    }
    if (found) values = best;
    return found;
}

bool solve_three_pole(Kind kind, Group group, const Denominator& wanted, double w, double within, Search search, Values& values) {
    const Reduction r{kind, group, wanted.d[1] / w, wanted.d[2] / (w * w), wanted.d[3] / (w * w * w)};
    return search == Search::near ? secant_three_pole(r, within, values) : scan_three_pole(r, within, values);
}

double value_at(const Denominator& d, double x) { return 1 + x * (d.d[1] + x * (d.d[2] + x * d.d[3])); }
double slope_at(const Denominator& d, double x) { return d.d[1] + x * (2 * d.d[2] + x * 3 * d.d[3]); }

}  // namespace

Values values_of(const Section& section) {
    Values v;
    for (int i = 0; i < section.order; ++i) {
        v.series[i] = section.series[i].value;
        v.computed[i] = section.computed[i].value;
    }
    return v;
}

Section with_values(const Section& section, const Values& values) {
    Section s = section;
    for (int i = 0; i < s.order; ++i) {
        s.series[i].value = values.series[i];
        s.computed[i].value = values.computed[i];
    }
    return s;
}

Denominator denominator_of(Kind kind, int order, const Values& values, double w) {
    double b[4];
    (order == 3 ? three_pole_coefficients : two_pole_coefficients)(kind, values.series, values.computed, b);
    return {{1, b[1] * w, b[2] * w * w, b[3] * w * w * w}};
}

bool solve_group(Kind kind, int order, Group group, const Denominator& wanted, double w, double within, Search search,
                 Values& values) {
    return order == 3 ? solve_three_pole(kind, group, wanted, w, within, search, values)
                      : solve_two_pole(kind, group, wanted, w, within, values);
}

bool shape_of(const Denominator& d, int order, double near_pole, Shape& shape) {
    double a1 = d.d[1], a2 = d.d[2], pole = 0;
    if (order == 3) {
        double x = -near_pole;
        for (int i = 0; i < 60; ++i) {
            const double step = value_at(d, x) / slope_at(d, x);
            x -= step;
            if (!(std::abs(step) > 1e-15 * std::abs(x))) break;
        }
        pole = -x;
        if (!(pole > 0 && std::isfinite(pole))) return false;
        // D = (1 + x / pole)(1 + a1 x + a2 x^2).
        a2 = d.d[3] * pole;
        a1 = d.d[1] - 1 / pole;
    }
    if (!(a1 > 0 && a2 > 0)) return false;
    const double root = std::sqrt(a2);
    shape = {pole, 1 / root, root / a1};
    return true;
}

Denominator denominator_of(const Shape& shape, int order) {
    const double a2 = 1 / (shape.f0 * shape.f0), a1 = 1 / (shape.f0 * shape.q);
    if (order == 2) return {{1, a1, a2, 0}};
    const double p = shape.pole;
    return {{1, a1 + 1 / p, a2 + a1 / p, a2 / p}};
}

}  // namespace quelvane
