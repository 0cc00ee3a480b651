#include "analysis/circuit.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "analysis/nodal.h"
#include "numeric/elementary.h"
#include "numeric/logarithm.h"

namespace quelvane {

namespace {

using nodal::Dual;
using nodal::Equations;

constexpr double two_pi = 2 * std::numbers::pi;
constexpr double degrees_per_radian = 180 / std::numbers::pi;
constexpr int input_node = -2, ground = -1;

// The unknowns of a node's voltage, as nodal.h has them: p's own; the output
// p's and its own; along the series path each junction's and those after it.
void set_terms(Circuit& c, int node, std::initializer_list<int> unknowns) {
    c.term_count[node] = 0;
    for (int u : unknowns) c.terms[node][c.term_count[node]++] = u;
}

// The unknowns' weights in v(i) - v(j), i and j a node or ground.
void difference(const Circuit& c, int i, int j, int weights[most_nodes]) {
    if (i >= 0)
        for (int k = 0; k < c.term_count[i]; ++k) ++weights[c.terms[i][k]];
    if (j >= 0)
        for (int k = 0; k < c.term_count[j]; ++k) --weights[c.terms[j][k]];
}

// A part between nodes i and j (ground, the input, or a node): its current
// y (v(i) - v(j)) leaves row i and enters row j.
void add(Circuit& c, int i, int j, const Part& part, int section) {
    const double g = part.resistor() ? 1 / part.value : 0, cap = part.resistor() ? 0 : part.value;
    if (i == input_node) c.input_conductance = g, c.input_capacitance = cap;
    int weights[most_nodes] = {};
    difference(c, i, j, weights);
    for (int row : {i, j}) {
        if (row < 0) continue;
        const int sign = row == i ? 1 : -1;
        for (int u = std::max(0, row - Circuit::band); u <= std::min(row + Circuit::band, most_nodes - 1); ++u) {
            c.conductance[row][u - row + Circuit::band] += sign * weights[u] * g;
            c.capacitance[row][u - row + Circuit::band] += sign * weights[u] * cap;
        }
    }
    if (part.resistor() && c.resistor_count < most_resistors)
        c.resistors[c.resistor_count++] = {part, section, i < 0 ? ground : i, j < 0 ? ground : j};
}

// Nodes a, p, o; or a, b, p, o.
void add_section(Circuit& c, const Section& s, int index, int in) {
    const int a = c.nodes, o = a + s.order, p = o - 1;
    set_terms(c, p, {p});
    set_terms(c, o, {p, o});
    if (s.order == 3) {
        const int b = a + 1;
        set_terms(c, b, {b, p});
        set_terms(c, a, {a, b, p});
        add(c, in, a, s.series[0], index);
        add(c, a, b, s.series[1], index);
        add(c, b, p, s.series[2], index);
        add(c, a, ground, s.computed[0], index);
        add(c, b, o, s.computed[1], index);
        add(c, p, ground, s.computed[2], index);
    } else {
        set_terms(c, a, {a, p});
        add(c, in, a, s.series[0], index);
        add(c, a, p, s.series[1], index);
        add(c, a, o, s.computed[0], index);
        add(c, p, ground, s.computed[1], index);
    }
    c.orders[index] = s.order;
    c.plus[index] = p;
    c.output[index] = o;
    c.section_of_output[o] = index;
    c.nodes = o + 1;
}

// The entries of the band that an op-amp or the parts give, and those the
// elimination fills in.
void set_pattern(Circuit& c) {
    constexpr int band = Circuit::band;
    for (int i = 0; i < c.nodes; ++i)
        for (int d = 0; d <= 2 * band; ++d)
            c.pattern[i][d] = c.conductance[i][d] != 0 || c.capacitance[i][d] != 0 || (d == band);
    // The op-amp's own entry, beside its diagonal.
    for (int i = 0; i < c.count; ++i) c.pattern[c.output[i]][c.plus[i] - c.output[i] + band] = true;
    for (int k = 0; k < c.nodes; ++k)
        for (int i = k + 1; i <= k + band; ++i) {
            if (!c.pattern[i][k - i + band]) continue;
            for (int j = k + 1; j <= k + band; ++j)
                if (c.pattern[k][j - k + band]) c.pattern[i][j - i + band] = true;
        }
}

// The gain and its derivative in s on the imaginary axis.
Dual solved_at(const Circuit& c, double hz) {
    Equations<Dual> e;
    nodal::assemble(c, Dual{{0, two_pi * hz}, 1}, 1, e);
    nodal::factor(e);
    Dual v[most_nodes];
    nodal::solve(e, v);
    return nodal::voltage(c, v, c.nodes - 1);
}

double principal_phase(Complex h) { return math::atan2(h.imag(), h.real()); }

// What a point says, before its phase is unwrapped.
struct Point {
    double hz;
    Complex gain;
    double delay_s;
    double phase = 0;  // unwrapped, once known
};

Point point_at(const Circuit& c, double hz) {
    const Dual h = solved_at(c, hz);
    const double power = std::norm(h.value);
    // tau = -d arg H / d omega = -Re(H'(s) / H(s)).
    const double delay = -(h.slope.real() * h.value.real() + h.slope.imag() * h.value.imag()) / power;
    return {hz, h.value, delay};
}

// The phase of `next` nearest to what the delays on either side of the
// step say it turned by; whether that is near enough to be sure of.
bool unwrapped(const Point& from, Point& next) {
    const double turn = -(from.delay_s + next.delay_s) / 2 * two_pi * (next.hz - from.hz);
    const double principal = principal_phase(next.gain) - principal_phase(from.gain);
    const double turns = std::floor((turn - principal) / two_pi + 0.5);
    const double step = principal + turns * two_pi;
    next.phase = from.phase + step;
    return std::abs(step - turn) <= std::numbers::pi / 4;
}

// Far below the pass band the phase is its value at DC less the delay's.
Point start_of(const Circuit& c, double hz) {
    Point p = point_at(c, hz);
    int order = 0;
    for (int i = 0; i < c.count; ++i) order += c.orders[i];
    const double at_dc = c.lowpass ? 0 : order * std::numbers::pi / 2;
    const double expected = at_dc - p.delay_s * two_pi * hz;
    const double principal = principal_phase(p.gain);
    p.phase = principal + std::floor((expected - principal) / two_pi + 0.5) * two_pi;
    return p;
}

// From one point to a higher frequency, in steps short enough that no
// resonance hides between two of them: a ratio of at most 1.023 where the
// filter does anything, and each step's turn what the delays make it.
Point walked(const Circuit& c, Point from, double hz) {
    const double quiet_hz = c.scale_hz / 100;
    constexpr double most_ratio = 1.0232929922807541;  // 10^(1/100)
    while (from.hz < hz) {
        double next_hz = hz;
        if (next_hz > quiet_hz && next_hz > from.hz * most_ratio) next_hz = std::max(from.hz * most_ratio, quiet_hz);
        for (int halvings = 0;; ++halvings) {
            Point next = point_at(c, next_hz);
            if (unwrapped(from, next) || halvings == 40) {
                from = next;
                break;
            }
            next_hz = std::sqrt(from.hz * next_hz);
        }
    }
    return from;
}

Response response_of(const Point& p) {
    Response r;
    r.hz = p.hz;
    r.magnitude_db = decibels(std::norm(p.gain));
    r.phase_deg = p.phase * degrees_per_radian;
    r.group_delay_s = p.delay_s;
    return r;
}

}  // namespace

Circuit circuit_of(const Design& design) {
    Circuit c;
    c.count = design.count;
    c.lowpass = design.kind == Kind::lowpass;
    c.scale_hz = design.count > 0 ? design.sections[0].scale_hz : design.cutoff_hz;
    for (int& s : c.section_of_output) s = -1;
    const OpAmp& opamp = design.opamp;
    c.ideal = opamp.ideal();
    if (!c.ideal) {
        c.inverse_gain = 1 / math::pow(10, opamp.gain_db / 20);
        c.inverse_gbw_s = 1 / (two_pi * opamp.gbw_hz);
        c.output_ohm = opamp.output_resistance_ohm;
        c.input_f = opamp.input_capacitance_f;
    }
    int in = input_node;
    for (int i = 0; i < design.count; ++i) {
        add_section(c, design.sections[i], i, in);
        in = c.output[i];
    }
    set_pattern(c);
    return c;
}

Complex gain_at(const Circuit& c, Complex s) {
    Equations<Complex> e;
    nodal::assemble(c, s, 1, e);
    nodal::factor(e);
    Complex v[most_nodes];
    nodal::solve(e, v);
    return nodal::voltage(c, v, c.nodes - 1);
}

void section_gains_at(const Circuit& c, double hz, Complex gains[most_sections]) {
    Equations<Complex> e;
    nodal::assemble(c, Complex(0, two_pi * hz), 1, e);
    nodal::factor(e);
    Complex v[most_nodes];
    nodal::solve(e, v);
    for (int i = 0; i < c.count; ++i) gains[i] = nodal::voltage(c, v, c.output[i]);
}

double power_at(const Circuit& c, double hz) { return std::norm(gain_at(c, Complex(0, two_pi * hz))); }

Response response_at(const Circuit& c, double hz, bool with_phase) {
    if (!with_phase) return response_of(point_at(c, hz));
    Response r;
    responses_at(c, std::span<const double>(&hz, 1), std::span<Response>(&r, 1));
    return r;
}

void responses_at(const Circuit& c, std::span<const double> hz, std::span<Response> out) {
    if (hz.empty()) return;
    const double start_hz = std::min(hz[0], c.scale_hz / 1000);
    Point at = start_of(c, start_hz);
    for (std::size_t i = 0; i < hz.size() && i < out.size(); ++i) {
        if (hz[i] < at.hz) at = start_of(c, std::min(hz[i], c.scale_hz / 1000));
        at = walked(c, at, hz[i]);
        out[i] = response_of(at);
    }
}

std::vector<Response> responses_at(const Circuit& c, const std::vector<double>& hz) {
    std::vector<Response> out(hz.size());
    responses_at(c, hz, out);
    return out;
}

}  // namespace quelvane
