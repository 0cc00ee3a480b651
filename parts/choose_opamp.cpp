#include "parts/choose_opamp.h"

#include <cmath>
#include <numbers>

#include "numeric/elementary.h"

namespace quelvane::choosing {

namespace {

// The section's admittances in x, scaled as filter/section.cpp scales them
// (by the first resistor of a low-pass section, by the first capacitor's
// impedance at w of a high-pass one), and the op-amp's terms in the same
// units: beta = 1 / A(s) and rho = Rout beta, an impedance.
struct Admittances {
    Polynomial series[3], element[3];
    Polynomial input;  // the input capacitance
    Polynomial beta, rho;
};

Admittances admittances_of(Kind kind, int order, const Values& v, double w, const OpAmpTerms& opamp) {
    Admittances y;
    const bool low = kind == Kind::lowpass;
    const double first = v.series[0];
    for (int i = 0; i < order; ++i) {
        y.series[i] = low ? constant(first / v.series[i]) : monomial(v.series[i] / first);
        y.element[i] = low ? monomial(w * first * v.computed[i]) : constant(1 / (w * first * v.computed[i]));
    }
    if (opamp.ideal) return y;
    const double cin = opamp.input_f;
    y.input = low ? monomial(w * first * cin) : monomial(cin / first);
    y.beta = Polynomial{{opamp.inverse_gain, w / (2 * std::numbers::pi * opamp.gbw_hz)}, 1};
    const double rout = opamp.output_ohm;
    y.rho = constant(low ? rout / first : rout * w * first) * y.beta;
    return y;
}

constexpr Polynomial one = constant(1);

// The node equations' sums: the diagonal admittances at a, b, p and the
// op-amp's row o, and what reaches the output through the feedback.
struct Nodes {
    Polynomial aa, bb, pp, oo, through;
};

// Nodes a, p, o: series Y1, Y2, feedback Y3, shunt Y4; the op-amp's row
// -rho Y3 v(a) - v(p) + (rho (Y3 + Yc) + 1 + beta) v(o) = 0.
Nodes two_pole_nodes(const Admittances& y) {
    const Polynomial &y1 = y.series[0], &y2 = y.series[1], &y3 = y.element[0], &y4 = y.element[1];
    Nodes n;
    n.aa = y1 + y2 + y3, n.pp = y2 + y4 + y.input;
    n.oo = y.rho * (y3 + y.input) + one + y.beta;
    n.through = y2 + y.rho * y3 * n.pp;
    return n;
}

// Nodes a, b, p, o: series Y1, Y2, Y3; shunt Y4 at a, feedback Y5 from b,
// shunt Y6 at p.
Nodes three_pole_nodes(const Admittances& y) {
    const Polynomial &y1 = y.series[0], &y2 = y.series[1], &y3 = y.series[2];
    const Polynomial &y4 = y.element[0], &y5 = y.element[1], &y6 = y.element[2];
    Nodes n;
    n.aa = y1 + y2 + y4, n.bb = y2 + y3 + y5, n.pp = y3 + y6 + y.input;
    n.oo = y.rho * (y5 + y.input) + one + y.beta;
    n.through = y.rho * y5 * n.pp + y3;
    return n;
}

TransferFunction two_pole(const Admittances& y) {
    const Nodes n = two_pole_nodes(y);
    const Polynomial &y1 = y.series[0], &y2 = y.series[1], &y3 = y.element[0];
    return {y1 * n.through, (n.aa * n.pp - y2 * y2) * n.oo - y3 * n.through};
}

TransferFunction three_pole(const Admittances& y) {
    const Nodes n = three_pole_nodes(y);
    const Polynomial &y1 = y.series[0], &y2 = y.series[1], &y3 = y.series[2], &y5 = y.element[1];
    return {y1 * y2 * n.through, n.oo * (n.pp * (n.aa * n.bb - y2 * y2) - n.aa * y3 * y3) - n.aa * y5 * n.through};
}

// The ports in the scaled units: Z_out = output / d, Y_in = input / (d f).
struct PortForms {
    Polynomial output, input, d, f = one;
};

PortForms two_pole_ports(const Admittances& y) {
    const Nodes n = two_pole_nodes(y);
    const Polynomial &y1 = y.series[0], &y2 = y.series[1], &y3 = y.element[0];
    const Polynomial a = n.aa * n.pp - y2 * y2, d = a * n.oo - y3 * n.through;
    return {a * y.rho, y1 * (d - y1 * n.pp * n.oo), d};
}

PortForms three_pole_ports(const Admittances& y) {
    const Nodes n = three_pole_nodes(y);
    const Polynomial &y1 = y.series[0], &y2 = y.series[1], &y3 = y.series[2], &y5 = y.element[1];
    const Polynomial b = n.pp * (n.aa * n.bb - y2 * y2) - n.aa * y3 * y3, d = n.oo * b - n.aa * y5 * n.through;
    return {y.rho * b, y1 * ((n.aa - y1) * d - y1 * y2 * y2 * n.pp * n.oo), d, n.aa};
}

}  // namespace

OpAmpTerms terms_of(const OpAmp& opamp) {
    if (opamp.ideal()) return {};
    return {false, 1 / math::pow(10, opamp.gain_db / 20), opamp.gbw_hz, opamp.output_resistance_ohm,
            opamp.input_capacitance_f};
}

TransferFunction opamp_transfer(Kind kind, int order, const Values& values, double w, const OpAmpTerms& opamp) {
    const Admittances y = admittances_of(kind, order, values, w, opamp);
    return order == 3 ? three_pole(y) : two_pole(y);
}

namespace {

// P(jx) = E(x^2) + j x O(x^2).
struct Parts {
    double even = 0, odd = 0;
};

Parts parts_of(const Polynomial& p, double x2) {
    Parts e;
    for (int i = p.degree - p.degree % 2; i >= 0; i -= 2) e.even = e.even * -x2 + p.c[i];
    for (int i = p.degree - (p.degree + 1) % 2; i >= 1; i -= 2) e.odd = e.odd * -x2 + p.c[i];
    return e;
}

}  // namespace

bool shape_with_opamp(Kind kind, int order, const Values& values, double w, const OpAmpTerms& opamp,
                      const Shape& ideal, Shape& out) {
    const Polynomial d = opamp_transfer(kind, order, values, w, opamp).denominator;
    out.pole = order == 3 ? -root_near(d, -ideal.pole).real() : 0;
    const double half = 1 / (2 * ideal.q), discriminant = 1 - half * half;
    double product = 0, sum = 0;
    if (discriminant > 0) {
        const Complex upper = root_near(d, ideal.f0 * Complex(-half, std::sqrt(discriminant)));
        if (!(upper.imag() > 0)) return false;
        product = std::norm(upper), sum = 2 * upper.real();
    } else {
        const double spread = std::sqrt(-discriminant);
        const Complex near = root_near(d, ideal.f0 * (-half + spread)), far = root_near(d, ideal.f0 * (-half - spread));
        if (near.imag() != 0 || far.imag() != 0 || near == far) return false;
        product = near.real() * far.real(), sum = near.real() + far.real();
    }
    out.f0 = std::sqrt(product);
    out.q = out.f0 / -sum;
    return out.f0 > 0 && out.q > 0 && (order != 3 || out.pole > 0) && std::isfinite(out.f0 * out.q * out.pole);
}

void ports_at(Kind kind, int order, const Values& v, double w, const OpAmpTerms& opamp, const double* x,
              const double* x2, const std::vector<int>& output_points, Complex* outputs,
              const std::vector<int>& input_points, Complex* inputs) {
    const Admittances y = admittances_of(kind, order, v, w, opamp);
    const PortForms f = order == 3 ? three_pole_ports(y) : two_pole_ports(y);
    // The admittances were scaled by the first resistor, or by the first
    // capacitor's impedance at w.
    const double ohms = kind == Kind::lowpass ? v.series[0] : 1 / (w * v.series[0]);
    const OnAxis output(f.output), input(f.input), d(f.d), extra(f.f);
    for (std::size_t m = 0; m < output_points.size(); ++m) {
        const int k = output_points[m];
        outputs[m] = output.value_at(x[k], x2[k]) * reciprocal(d.value_at(x[k], x2[k])) * ohms;
    }
    for (std::size_t m = 0; m < input_points.size(); ++m) {
        const int k = input_points[m];
        Complex over = d.value_at(x[k], x2[k]);
        if (order == 3) over *= extra.value_at(x[k], x2[k]);
        inputs[m] = input.value_at(x[k], x2[k]) * reciprocal(over) / ohms;
    }
}

double power_of(const Polynomial& p, double x2) {
    const Parts e = parts_of(p, x2);
    return e.even * e.even + x2 * e.odd * e.odd;
}

OnAxis::OnAxis(const Polynomial& p) {
    for (int i = 0; i <= p.degree; ++i) {
        const double signed_c = i % 4 < 2 ? p.c[i] : -p.c[i];
        (i % 2 == 0 ? even[i / 2] : odd[i / 2]) = signed_c;
    }
}

Slopes slopes_at(const OnAxis& term, const OnAxis& denominator, double x2) {
    // Re(P conj(D)) = P_even D_even + x^2 P_odd D_odd, and
    // Re(j x P conj(D)) = x^2 (P_even D_odd - P_odd D_even).
    const double pe = term.e(x2), po = term.o(x2), de = denominator.e(x2), od = denominator.o(x2);
    const double scale = -2 / (de * de + x2 * od * od);
    return {scale * (pe * de + x2 * po * od), scale * x2 * (pe * od - po * de)};
}

Polynomial gbw_term(Kind kind, int order, const Values& values, double w) {
    const Admittances y = admittances_of(kind, order, values, w, OpAmpTerms{});
    if (order == 3) {
        const Polynomial aa = y.series[0] + y.series[1] + y.element[0];
        const Polynomial bb = y.series[1] + y.series[2] + y.element[1], pp = y.series[2] + y.element[2];
        return pp * (aa * bb - y.series[1] * y.series[1]) - aa * y.series[2] * y.series[2];
    }
    const Polynomial aa = y.series[0] + y.series[1] + y.element[0], pp = y.series[1] + y.element[1];
    return aa * pp - y.series[1] * y.series[1];
}

}  // namespace quelvane::choosing
