#include "filter/section.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "numeric/elementary.h"

namespace quelvane {

namespace {

constexpr double two_pi = 2 * std::numbers::pi;

// Admittances scaled so that they come near one: a low-pass section's by its
// first resistor, a high-pass section's by the impedance of its first
// capacitor at the scale frequency. Scaling every admittance alike leaves H
// unchanged; equal series parts then have an admittance of exactly one.
Polynomial series_admittance(const Section& s, int i) {
    const double ratio = s.kind == Kind::lowpass ? s.series[0].value / s.series[i].value
                                                 : s.series[i].value / s.series[0].value;
    return s.kind == Kind::lowpass ? constant(ratio) : monomial(ratio);
}

Polynomial element_admittance(const Section& s, int i) {
    const double w = two_pi * s.scale_hz;
    const double first = s.series[0].value, value = s.computed[i].value;
    return s.kind == Kind::lowpass ? monomial(w * first * value) : constant(1 / (w * first * value));
}

// Node equations solved for the output; the follower's gain K is w / (x + w)
// (w the scaled gain-bandwidth), or one when w is 0. Two poles: series Y1,
// Y2, feedback Y3, shunt Y4.
TransferFunction two_pole_transfer(const Section& s, double w) {
    const Polynomial y1 = series_admittance(s, 0), y2 = series_admittance(s, 1);
    const Polynomial y3 = element_admittance(s, 0), y4 = element_admittance(s, 1);
    const Polynomial ideal = y1 * y2 + y1 * y4 + y2 * y4 + y3 * y4;
    if (w == 0) return {y1 * y2, ideal};
    const Polynomial x_plus_w = Polynomial{{w, 1}, 1};
    return {constant(w) * y1 * y2, x_plus_w * ideal + monomial(1) * y2 * y3};
}

// Three poles: series Y1, Y2, Y3; shunt Y4 at the first junction, feedback
// Y5, shunt Y6 at the amplifier input.
TransferFunction three_pole_transfer(const Section& s, double w) {
    const Polynomial y1 = series_admittance(s, 0), y2 = series_admittance(s, 1), y3 = series_admittance(s, 2);
    const Polynomial y4 = element_admittance(s, 0), y5 = element_admittance(s, 1), y6 = element_admittance(s, 2);
    const Polynomial input = y1 + y2 + y4;
    const Polynomial inner = (y3 + y6) * (y2 + y3 + y5);
    if (w == 0) return {y1 * y2 * y3, (inner - y3 * (y3 + y5)) * input - (y3 + y6) * y2 * y2};
    const Polynomial x_plus_w = Polynomial{{w, 1}, 1};
    const Polynomial around = x_plus_w * (inner - y3 * y3) - constant(w) * y3 * y5;
    return {constant(w) * y1 * y2 * y3, around * input - x_plus_w * (y3 + y6) * y2 * y2};
}

// Polynomials for the op-amp's terms, of a degree fixed at compile time: a
// section's polynomials with the op-amp are worked out anew for every
// random build, and loops over each product's coefficients would cost
// more than their arithmetic. An admittance is c or c x, of degree 1 here;
// the zeros it adds change no sum.
template <int N>
struct Poly {
    double c[N + 1] = {};
};

template <int A, int B>
Poly<std::max(A, B)> operator+(const Poly<A>& a, const Poly<B>& b) {
    Poly<std::max(A, B)> sum;
    for (int i = 0; i <= A; ++i) sum.c[i] += a.c[i];
    for (int i = 0; i <= B; ++i) sum.c[i] += b.c[i];
    return sum;
}

template <int A, int B>
Poly<A + B> operator*(const Poly<A>& a, const Poly<B>& b) {
    Poly<A + B> product;
    for (int i = 0; i <= A; ++i)
        for (int j = 0; j <= B; ++j) product.c[i + j] += a.c[i] * b.c[j];
    return product;
}

template <int N>
Poly<N> operator*(double k, const Poly<N>& a) {
    Poly<N> product;
    for (int i = 0; i <= N; ++i) product.c[i] = k * a.c[i];
    return product;
}

Poly<1> poly(const Polynomial& p) { return {{p.c[0], p.degree > 0 ? p.c[1] : 0.0}}; }

// Without the leading zeros.
template <int N>
Polynomial polynomial(const Poly<N>& p) {
    static_assert(N <= Polynomial::most);
    Polynomial q;
    q.degree = N;
    while (q.degree > 0 && p.c[q.degree] == 0.0) --q.degree;
    std::copy(p.c, p.c + q.degree + 1, q.c);
    return q;
}

// The op-amp's part in the node equations, in x and the section's scaled
// admittances: beta = 1/A = 1/A0 + x/w, the input capacitance's admittance
// yc at each input, and r, the output resistance times the scale of the
// admittances. An ideal op-amp has all three 0.
struct OpAmpTerms {
    Poly<1> beta, yc;
    double r = 0;
};

OpAmpTerms terms_of(const Section& s, const OpAmpModel& opamp) {
    OpAmpTerms t;
    if (opamp.ideal) return t;
    const double w = two_pi * s.scale_hz, first = s.series[0].value;
    const bool low = s.kind == Kind::lowpass;
    t.beta = poly(Polynomial{{opamp.inverse_gain, s.scale_hz / opamp.gbw_hz}, 1});
    t.yc = poly(monomial(low ? w * first * opamp.input_capacitance_f : opamp.input_capacitance_f / first));
    t.r = low ? opamp.output_resistance_ohm / first : opamp.output_resistance_ohm * w * first;
    return t;
}

// The node equations of either section solved for the input's voltage and
// j from the output's (chain_matrix in section.h), each entry rearranged so
// that the ideal op-amp's terms come first and no two terms cancel: a0
// and c0 are the ideal op-amp's, k1 and k2 what beta adds, l1 and l2 what
// r beta adds. Without an output resistance only a0, k1 and the divisor's
// first part count.
template <int N>
struct Terms {
    Poly<N> a0, c0, k1, k2;
    Poly<N + 1> l1, l2;
    Poly<N> divisor_ideal;
    Poly<N + 1> divisor_load;
    Poly<1> y1;
};

template <int N>
ChainMatrix chain_of(const Terms<N>& t, const OpAmpTerms& o) {
    ChainMatrix m;
    const Poly<N + 1> b = o.beta * t.k1;
    m.a = polynomial(t.a0 + b);
    m.b = polynomial(b);
    m.divisor = polynomial(t.divisor_ideal);
    if (o.r != 0) {
        const Poly<1> rbeta = o.r * o.beta;
        m.a = polynomial(t.a0 + b + rbeta * t.l1);
        m.c = polynomial(o.r * (t.y1 * (t.c0 + o.beta * t.k2 + rbeta * t.l2)));
        m.d = polynomial(o.r * (t.y1 * (o.beta * t.k2)));
        m.divisor = polynomial(t.divisor_ideal + rbeta * t.divisor_load);
    }
    return m;
}

// Two poles: series y1, y2; feedback y3 from the junction to the output;
// shunt y4 at the amplifier input.
Terms<2> two_pole_terms(const Section& s, const OpAmpTerms& o) {
    const Poly<1> y1 = poly(series_admittance(s, 0)), y2 = poly(series_admittance(s, 1));
    const Poly<1> y3 = poly(element_admittance(s, 0)), y4 = poly(element_admittance(s, 1)), yc = o.yc;
    const Poly<1> kappa = y2 + y4 + yc, shunt = y4 + yc;
    const Poly<2> from_input = y1 * kappa + y2 * shunt;  // (y1 + y2) kappa - y2^2
    Terms<2> t;
    t.y1 = y1;
    t.a0 = y1 * kappa + (y2 + y3) * shunt;
    t.k1 = from_input + y3 * kappa;
    t.divisor_ideal = y1 * y2;
    if (o.r == 0) return t;
    t.c0 = (y2 + y3) * shunt;
    t.k2 = y2 * shunt + y3 * kappa;
    t.l1 = (y3 + yc) * from_input + y3 * yc * kappa;
    t.l2 = (y3 + yc) * y2 * shunt + y3 * yc * kappa;
    t.divisor_load = y1 * y3 * kappa;
    return t;
}

// Three poles: series y1, y2, y3; shunt y4 at the first junction, feedback
// y5 from the second to the output, shunt y6 at the amplifier input.
Terms<3> three_pole_terms(const Section& s, const OpAmpTerms& o) {
    const Poly<1> y1 = poly(series_admittance(s, 0)), y2 = poly(series_admittance(s, 1)), y3 = poly(series_admittance(s, 2));
    const Poly<1> y4 = poly(element_admittance(s, 0)), y5 = poly(element_admittance(s, 1)), y6 = poly(element_admittance(s, 2));
    const Poly<1> yc = o.yc, kappa = y3 + y6 + yc, shunt = y6 + yc;
    const Poly<2> around = y3 * shunt + y5 * kappa;         // (y3 + y5) kappa - y3^2
    const Poly<2> inner = y2 * kappa + around;              // (y2 + y3 + y5) kappa - y3^2
    const Poly<2> settled = y2 * kappa + (y3 + y5) * shunt;  // inner - y3 y5
    Terms<3> t;
    t.y1 = y1;
    t.a0 = (y1 + y4) * settled + y2 * (y3 + y5) * shunt;
    t.k1 = (y1 + y4) * inner + y2 * around;
    t.divisor_ideal = y1 * y2 * y3;
    if (o.r == 0) return t;
    const Poly<3> loaded = (y2 * kappa + y3 * shunt) * (y5 + yc) + y5 * kappa * yc;  // inner (y5 + yc) - y5^2 kappa
    const Poly<3> loaded_around = y3 * shunt * (y5 + yc) + y5 * kappa * yc;
    t.c0 = y4 * settled + y2 * (y3 + y5) * shunt;
    t.k2 = y4 * inner + y2 * around;
    t.l1 = (y1 + y4) * loaded + y2 * loaded_around;
    t.l2 = y4 * loaded + y2 * loaded_around;
    t.divisor_load = y1 * y2 * y5 * kappa;
    return t;
}

// Without an output resistance: a0 + beta k1 over the divisor.
template <int N>
TransferFunction own_of(const Terms<N>& t, const OpAmpTerms& o) {
    return {polynomial(t.divisor_ideal), polynomial(t.a0 + o.beta * t.k1)};
}

ChainMatrix chain_with(const Section& section, const OpAmpModel& opamp) {
    const OpAmpTerms o = terms_of(section, opamp);
    if (section.order == 3) return chain_of(three_pole_terms(section, o), o);
    return chain_of(two_pole_terms(section, o), o);
}

// The poles a section's figures come from, in x: its order's worth of them,
// nearest to zero first. With a single-pole op-amp the denominator has one
// more, the op-amp's own, and it is the farthest. A three-pole section's
// real pole is one of them; the others are its pair.
struct KeptRoots {
    Complex roots[3];
    int count = 0;
    int real = -1;
};

KeptRoots kept_poles(const Section& section, double gbw_hz) {
    Complex roots[Polynomial::most];
    const int count = roots_of(transfer_function(section, gbw_hz).denominator, roots);
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && std::norm(roots[j]) < std::norm(roots[j - 1]); --j) std::swap(roots[j], roots[j - 1]);
    KeptRoots kept;
    kept.count = std::min(count, section.order);
    for (int i = 0; i < kept.count; ++i) kept.roots[i] = roots[i];
    return kept;
}

KeptRoots kept_poles(const Section& section, double gbw_hz, const Figures* reference) {
    KeptRoots kept = kept_poles(section, gbw_hz);
    if (kept.count == 3) kept.real = real_pole_among(kept.roots, section.scale_hz, reference);
    return kept;
}

Figures figures_from(const KeptRoots& k, double scale_hz) {
    Complex pair[2];
    int paired = 0;
    for (int i = 0; i < k.count && paired < 2; ++i)
        if (i != k.real) pair[paired++] = k.roots[i];
    Figures f;
    if (paired == 2) f = pair_figures(pair[0], pair[1], scale_hz);
    if (k.real >= 0) f.pole_hz = magnitude(k.roots[k.real]) * scale_hz;
    return f;
}

// Whether two of the poles are within a tenth of their size of each other.
bool nearly_coincide(const KeptRoots& k) {
    for (int i = 0; i < k.count; ++i)
        for (int j = i + 1; j < k.count; ++j)
            if (magnitude(k.roots[i] - k.roots[j]) < 0.1 * magnitude(k.roots[i])) return true;
    return false;
}

// The poles with a finite GBW, each in the place of the ideal one it moved
// from, so that the real pole stays the real pole and the pair the pair.
// Newton's method follows a pole from where it was, cheaply; poles that
// (nearly) coincide split instead, where it stands still, so for them all
// roots are found and each ideal pole takes the nearest.
KeptRoots moved_poles(const Section& section, double gbw_hz, const KeptRoots& ideal, bool close) {
    KeptRoots moved = ideal;
    if (!close) {
        const Polynomial denominator = transfer_function(section, gbw_hz).denominator;
        for (int i = 0; i < ideal.count; ++i) moved.roots[i] = root_near(denominator, ideal.roots[i]);
        return moved;
    }
    const KeptRoots found = kept_poles(section, gbw_hz);
    bool taken[3] = {};
    for (int i = 0; i < ideal.count; ++i) {
        int nearest = -1;
        for (int j = 0; j < found.count; ++j)
            if (!taken[j] &&
                (nearest < 0 || std::norm(found.roots[j] - ideal.roots[i]) < std::norm(found.roots[nearest] - ideal.roots[i])))
                nearest = j;
        if (nearest < 0) break;
        taken[nearest] = true;
        moved.roots[i] = found.roots[nearest];
    }
    return moved;
}

}  // namespace

int parts_of(const Section& section, Part parts[6]) {
    int count = 0;
    for (int i = 0; i < section.order; ++i) parts[count++] = section.series[i];
    for (int i = 0; i < section.order; ++i) parts[count++] = section.computed[i];
    return count;
}

TransferFunction transfer_function(const Section& section, double gbw_hz) {
    const double w = gbw_hz / section.scale_hz;
    return section.order == 3 ? three_pole_transfer(section, w) : two_pole_transfer(section, w);
}

OpAmpModel model_of(const OpAmp& opamp) {
    if (opamp.ideal()) return {};
    return {1 / math::pow(10, opamp.gain_db / 20), opamp.gbw_hz, opamp.output_resistance_ohm, opamp.input_capacitance_f,
            false};
}

TransferFunction transfer_function(const Section& section, const OpAmp& opamp) {
    return transfer_function(section, model_of(opamp));
}

TransferFunction transfer_function(const Section& section, const OpAmpModel& opamp) {
    if (opamp.ideal) return transfer_function(section);
    if (opamp.output_resistance_ohm != 0) {
        const ChainMatrix m = chain_with(section, opamp);
        return {m.divisor, m.a};
    }
    const OpAmpTerms o = terms_of(section, opamp);
    if (section.order == 3) return own_of(three_pole_terms(section, o), o);
    return own_of(two_pole_terms(section, o), o);
}

ChainMatrix chain_matrix(const Section& section, const OpAmp& opamp) { return chain_with(section, model_of(opamp)); }

ChainMatrix chain_matrix(const Section& section, const OpAmpModel& opamp) { return chain_with(section, opamp); }

Figures figures_of(const Section& section, double gbw_hz, const Figures* reference) {
    return figures_from(kept_poles(section, gbw_hz, reference), section.scale_hz);
}

double required_gbw(const Section& section, const Figures* reference) {
    const KeptRoots ideal_poles = kept_poles(section, 0, reference);
    const Figures ideal = figures_from(ideal_poles, section.scale_hz);
    const bool close = nearly_coincide(ideal_poles);
    const auto deviation = [&](double gbw) {
        const Figures f = figures_from(moved_poles(section, gbw, ideal_poles, close), section.scale_hz);
        double worst = std::max(std::abs(f.f0_hz / ideal.f0_hz - 1), std::abs(f.q / ideal.q - 1));
        if (section.order == 3) worst = std::max(worst, std::abs(f.pole_hz / ideal.pole_hz - 1));
        return worst;
    };
    const auto enough = [&](double gbw) { return deviation(gbw) <= 0.01; };
    // Far above the poles the deviation falls about as 1/GBW (as its square
    // root where poles coincide): one look there tells about where it reaches
    // 1 %. Bracket that, widening as far as it takes, then halve the bracket
    // on a logarithmic scale.
    const double far = 1000 * std::max(ideal.f0_hz, ideal.pole_hz);
    const double estimate = far * std::max(deviation(far) / 0.01, 1e-3);
    double low = estimate / 1.25, high = estimate * 1.25;
    for (int i = 0; i < 60 && !enough(high); ++i) low = high, high *= 2;
    for (int i = 0; i < 60 && enough(low); ++i) high = low, low /= 2;
    while (high / low > 1 + 1e-5) {
        const double middle = std::sqrt(low * high);
        (enough(middle) ? high : low) = middle;
    }
    return high;
}

}  // namespace quelvane
