#include "analysis/state_space.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

#include "numeric/elementary.h"

namespace quelvane {

namespace {

constexpr double two_pi = 2 * std::numbers::pi;
constexpr int ground = -1, source = -2;

// E v' + G v = b u + e u', in the states' time; a row is a node's currents
// or, at an op-amp's output, its own equation.
struct Descriptor {
    Square e, g;
    Vector b, input_e;
    bool currents[most_states] = {};
    int output = 0;
};

// Each section's unknowns: a, (b,) p, o and, behind an output resistance,
// the op-amp's own node m.
struct Nodes {
    int a = 0, b = ground, p = 0, o = 0, m = ground;
};

// A part between two nodes (or ground, or the source): its admittance
// y (v(i) - v(j)) leaves row i and enters row j, where rows hold currents.
void stamp(Descriptor& d, int i, int j, double y, bool capacitive) {
    Square& m = capacitive ? d.e : d.g;
    Vector& in = capacitive ? d.input_e : d.b;
    for (const auto& [row, other] : {std::pair{i, j}, std::pair{j, i}}) {
        if (row < 0 || !d.currents[row]) continue;
        m(row, row) += y;
        if (other >= 0) m(row, other) -= y;
        if (other == source) in[row] += y;
    }
}

void stamp(Descriptor& d, int i, int j, const Part& part, double omega) {
    if (part.resistor())
        stamp(d, i, j, 1 / part.value, false);
    else
        stamp(d, i, j, part.value * omega, true);
}

void add_parts(Descriptor& d, const Section& s, const Nodes& n, int in, double omega) {
    if (s.order == 3) {
        stamp(d, in, n.a, s.series[0], omega);
        stamp(d, n.a, n.b, s.series[1], omega);
        stamp(d, n.b, n.p, s.series[2], omega);
        stamp(d, n.a, ground, s.computed[0], omega);
        stamp(d, n.b, n.o, s.computed[1], omega);
        stamp(d, n.p, ground, s.computed[2], omega);
    } else {
        stamp(d, in, n.a, s.series[0], omega);
        stamp(d, n.a, n.p, s.series[1], omega);
        stamp(d, n.a, n.o, s.computed[0], omega);
        stamp(d, n.p, ground, s.computed[1], omega);
    }
}

// The op-amp: an ideal one holds v(o) = v(p); a real one's node m follows
// (1/A0) v(m) + v(m)' / (2 pi GBW) = v(p) - v(o), with m the output itself
// when there is no output resistance.
void add_opamp(Descriptor& d, const OpAmp& op, const Nodes& n, double omega) {
    if (op.ideal()) {
        d.g(n.o, n.o) = 1, d.g(n.o, n.p) = -1;
        return;
    }
    const double inverse_gain = 1 / math::pow(10, op.gain_db / 20);
    const int m = n.m >= 0 ? n.m : n.o;
    d.e(m, m) = omega / (two_pi * op.gbw_hz);
    d.g(m, m) += inverse_gain;
    d.g(m, n.p) -= 1;
    d.g(m, n.o) += 1;
    stamp(d, n.p, ground, op.input_capacitance_f * omega, true);
    if (n.m >= 0) {
        stamp(d, n.o, ground, op.input_capacitance_f * omega, true);
        stamp(d, n.o, n.m, 1 / op.output_resistance_ohm, false);
    }
}

Descriptor descriptor_of(const Design& design, double omega) {
    const bool behind = !design.opamp.ideal() && design.opamp.output_resistance_ohm > 0;
    Nodes nodes[most_sections];
    int count = 0;
    for (int k = 0; k < design.count; ++k) {
        Nodes& n = nodes[k];
        n.a = count++;
        if (design.sections[k].order == 3) n.b = count++;
        n.p = count++;
        n.o = count++;
        if (behind) n.m = count++;
    }
    Descriptor d;
    d.e = zero_square(count), d.g = zero_square(count);
    d.b = zero_vector(count), d.input_e = zero_vector(count);
    for (int k = 0; k < design.count; ++k) {
        for (int i = nodes[k].a; i <= nodes[k].o; ++i) d.currents[i] = i != nodes[k].o || behind;
    }
    int in = source;
    for (int k = 0; k < design.count; ++k) {
        add_parts(d, design.sections[k], nodes[k], in, omega);
        add_opamp(d, design.opamp, nodes[k], omega);
        in = nodes[k].o;
    }
    d.output = count > 0 ? nodes[design.count - 1].o : 0;
    return d;
}

double row_most(const Square& m, int i) {
    double most = 0;
    for (int j = 0; j < m.n; ++j) most = std::max(most, std::abs(m(i, j)));
    return most;
}

// Each row scaled by a power of two to bring its largest derivative term
// (or, in an algebraic row, its largest term) near one, exactly.
void scale_rows(Descriptor& d) {
    for (int i = 0; i < d.e.n; ++i) {
        const double most = row_most(d.e, i) > 0 ? row_most(d.e, i) : row_most(d.g, i);
        if (most == 0) continue;
        int exponent = 0;
        std::frexp(most, &exponent);
        const double factor = std::ldexp(1.0, -exponent);
        for (int j = 0; j < d.e.n; ++j) d.e(i, j) *= factor, d.g(i, j) *= factor;
        d.b[i] *= factor, d.input_e[i] *= factor;
    }
}

void swap_rows(Descriptor& d, int i, int k) {
    for (int j = 0; j < d.e.n; ++j) std::swap(d.e(i, j), d.e(k, j)), std::swap(d.g(i, j), d.g(k, j));
    std::swap(d.b[i], d.b[k]);
    std::swap(d.input_e[i], d.input_e[k]);
}

// Row i less l times row k, throughout.
void subtract_row(Descriptor& d, int i, int k, double l) {
    for (int j = 0; j < d.e.n; ++j) d.e(i, j) -= l * d.e(k, j), d.g(i, j) -= l * d.g(k, j);
    d.b[i] -= l * d.b[k];
    d.input_e[i] -= l * d.input_e[k];
}

// Below this (rows scaled to one) a pivot is rounding: what is left of rows
// whose derivative terms cancel exactly.
constexpr double rank_floor = 1e-10;

// Gaussian elimination with complete pivoting on E, the same row operations
// on the rest: the first rows then hold derivatives, the others none.
// Returns how many hold them.
int compressed(Descriptor& d) {
    const int n = d.e.n;
    bool used[most_states] = {};
    int rank = 0;
    for (; rank < n; ++rank) {
        int row = -1, column = -1;
        double most = rank_floor;
        for (int i = rank; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (!used[j] && std::abs(d.e(i, j)) > most) most = std::abs(d.e(i, j)), row = i, column = j;
        if (row < 0) break;
        swap_rows(d, rank, row);
        used[column] = true;
        for (int i = rank + 1; i < n; ++i)
            if (d.e(i, column) != 0) subtract_row(d, i, rank, d.e(i, column) / d.e(rank, column));
    }
    for (int i = rank; i < n; ++i)
        for (int j = 0; j < n; ++j) d.e(i, j) = 0;
    return rank;
}

// Parlett and Reinsch's balancing by powers of two, D^-1 A D: rows and
// columns of like size, so that the exponential's norm is near its
// spectrum's and squaring loses little. Exact.
void balance(StateSpace& s) {
    Square& a = s.a;
    const int n = a.n;
    for (bool again = true; again;) {
        again = false;
        for (int i = 0; i < n; ++i) {
            double column = 0, row = 0;
            for (int j = 0; j < n; ++j)
                if (j != i) column += std::abs(a(j, i)), row += std::abs(a(i, j));
            if (column == 0 || row == 0) continue;
            const double sum = column + row;
            double f = 1;
            while (column < row / 2) f *= 2, column *= 4;
            while (column >= row * 2) f /= 2, column /= 4;
            if ((column + row) / f >= 0.95 * sum) continue;
            again = true;
            for (int j = 0; j < n; ++j) a(i, j) /= f, a(j, i) *= f;
            s.b[i] /= f, s.jump[i] /= f, s.c[i] *= f;
        }
    }
}

// Parts of no value or none at all, or an op-amp of figures no op-amp has,
// make no circuit.
bool buildable(const Design& design) {
    Part parts[4 * most_sections];
    const int count = parts_of(design, parts);
    for (int i = 0; i < count; ++i)
        if (!(parts[i].value > 0) || !std::isfinite(parts[i].value)) return false;
    const OpAmp& op = design.opamp;
    return op.ideal() || (op.gbw_hz > 0 && std::isfinite(op.gbw_hz) && std::isfinite(op.gain_db) && op.output_resistance_ohm >= 0 &&
                          std::isfinite(op.output_resistance_ohm) && op.input_capacitance_f >= 0 && std::isfinite(op.input_capacitance_f));
}

}  // namespace

// With the rows compressed, xi = E1 v are the states and the algebraic rows
// say G2 v = b2 u. M = [E1; G2] is regular where each algebraic unknown is
// determined, and v = P1 xi + P2 b2 u with P = M^-1; then
//     xi' = -G1 P1 xi + (b1 - G1 P2 b2) u + e1 u',  y = v(out).
std::optional<StateSpace> state_space_of(const Design& design) {
    if (!buildable(design)) return std::nullopt;
    const double scale_hz = design.count > 0 ? design.sections[0].scale_hz : design.cutoff_hz;
    const double omega = two_pi * scale_hz;
    Descriptor d = descriptor_of(design, omega);
    scale_rows(d);
    const int n = d.e.n, r = compressed(d);
    Square m = d.e;
    for (int i = r; i < n; ++i)
        for (int j = 0; j < n; ++j) m(i, j) = d.g(i, j);
    Square p;
    if (!inverse(m, p)) return std::nullopt;
    // P2 b2: the algebraic unknowns' share of v for a unit input.
    Vector algebraic = zero_vector(n);
    for (int k = 0; k < n; ++k)
        for (int l = r; l < n; ++l) algebraic[k] += p(k, l) * d.b[l];
    StateSpace s;
    s.a = zero_square(r), s.b = zero_vector(r), s.c = zero_vector(r), s.jump = zero_vector(r);
    for (int i = 0; i < r; ++i) {
        for (int k = 0; k < n; ++k) {
            const double g = d.g(i, k);
            if (g == 0) continue;
            for (int j = 0; j < r; ++j) s.a(i, j) -= g * p(k, j);
            s.b[i] -= g * algebraic[k];
        }
        s.b[i] += d.b[i];
        s.jump[i] = d.input_e[i];
        s.c[i] = p(d.output, i);
    }
    s.d = algebraic[d.output];
    s.time_unit_s = 1 / omega;
    balance(s);
    for (int i = 0; i < r * r; ++i)
        if (!std::isfinite(s.a.at[i])) return std::nullopt;
    return s;
}

}  // namespace quelvane
