#include "filter_circuit.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "eigenvalues.h"

namespace test {

namespace {

using Real = long double;
using LongComplex = std::complex<Real>;

// The whole filter's nodes: the input, then each section's a, (b,) p, o and
// the op-amp's internal node m; ground is -1.
struct FilterNodes {
    struct Of {
        int a, b, p, o, m;
    };
    std::vector<Of> sections;
    int count = 1;  // node 0 is the input
};

FilterNodes nodes_of(const FilterCircuit& f) {
    FilterNodes n;
    for (const SectionCircuit& s : f.sections) {
        FilterNodes::Of of{};
        of.a = n.count++;
        of.b = s.order == 3 ? n.count++ : -1;
        of.p = n.count++;
        of.o = n.count++;
        // With no output resistance the output is the internal node.
        of.m = f.opamp.rout > 0 ? n.count++ : of.o;
        n.sections.push_back(of);
    }
    return n;
}

// G and C over every node, the input's row and column among them.
struct Descriptor {
    LongMatrix g, c;
};

void stamp(LongMatrix& m, int a, int b, Real value) {
    if (a >= 0) m[a][a] += value;
    if (b >= 0) m[b][b] += value;
    if (a >= 0 && b >= 0) m[a][b] -= value, m[b][a] -= value;
}

Descriptor descriptor_of(const FilterCircuit& f, const FilterNodes& n) {
    const std::size_t size = static_cast<std::size_t>(n.count);
    Descriptor d{LongMatrix(size, std::vector<Real>(size, 0)), LongMatrix(size, std::vector<Real>(size, 0))};
    const OpAmpModel& op = f.opamp;
    int in = 0;
    for (std::size_t k = 0; k < f.sections.size(); ++k) {
        const SectionCircuit& s = f.sections[k];
        const FilterNodes::Of& x = n.sections[k];
        const auto part = [&](bool resistor, int a, int b, double value) {
            resistor ? stamp(d.g, a, b, 1 / static_cast<Real>(value)) : stamp(d.c, a, b, value);
        };
        const auto series = [&](int i, int a, int b) { part(s.lowpass, a, b, s.series[i]); };
        const auto element = [&](int i, int a, int b) { part(!s.lowpass, a, b, s.elements[i]); };
        if (s.order == 3) {
            series(0, in, x.a), series(1, x.a, x.b), series(2, x.b, x.p);
            element(0, x.a, -1), element(1, x.b, x.o), element(2, x.p, -1);
        } else {
            series(0, in, x.a), series(1, x.a, x.p);
            element(0, x.a, x.o), element(1, x.p, -1);
        }
        stamp(d.c, x.p, -1, op.cin);
        if (op.rout > 0) {
            stamp(d.c, x.o, -1, op.cin);
            stamp(d.g, x.o, x.m, 1 / static_cast<Real>(op.rout));
        }
        in = x.o;
    }
    // Each internal node's own equation, last: (1/A0 + s/(2 pi gbw)) v(m)
    // = v(p) - v(o). Its row was the output's currents when the output is
    // the internal node, which the source gives whatever they are.
    for (const FilterNodes::Of& x : n.sections) {
        const auto m = static_cast<std::size_t>(x.m);
        d.g[m].assign(size, 0), d.c[m].assign(size, 0);
        d.c[m][m] = 1 / (2 * std::numbers::pi_v<Real> * op.gbw_hz);
        d.g[m][m] = 1 / static_cast<Real>(op.a0);
        d.g[m][static_cast<std::size_t>(x.p)] -= 1;
        d.g[m][static_cast<std::size_t>(x.o)] += 1;
    }
    return d;
}

LongMatrix without_input(const LongMatrix& m) {
    LongMatrix out;
    for (std::size_t i = 1; i < m.size(); ++i) out.emplace_back(m[i].begin() + 1, m[i].end());
    return out;
}


}  // namespace

std::vector<LongComplex> filter_poles(const FilterCircuit& f) {
    const FilterNodes n = nodes_of(f);
    const Descriptor d = descriptor_of(f, n);
    // The input is a source: grounded for the natural response.
    const LongMatrix c_inverse = inverse_of(without_input(d.c)), g = without_input(d.g);
    const std::size_t size = g.size();
    LongMatrix a(size, std::vector<Real>(size, 0));
    for (std::size_t i = 0; i < size; ++i)
        for (std::size_t k = 0; k < size; ++k)
            for (std::size_t j = 0; j < size; ++j) a[i][j] -= c_inverse[i][k] * g[k][j];
    return eigenvalues(a);
}

FilterEquations filter_equations(const FilterCircuit& f) {
    const FilterNodes n = nodes_of(f);
    const Descriptor d = descriptor_of(f, n);
    FilterEquations e{without_input(d.g), without_input(d.c), {}, {}, static_cast<std::size_t>(n.sections.back().o) - 1};
    for (std::size_t i = 1; i < d.g.size(); ++i) e.g_in.push_back(d.g[i][0]), e.c_in.push_back(d.c[i][0]);
    return e;
}

std::vector<LongComplex> filter_gains(const FilterCircuit& f, LongComplex s) {
    const FilterNodes n = nodes_of(f);
    const Descriptor d = descriptor_of(f, n);
    const std::size_t size = static_cast<std::size_t>(n.count) - 1;
    // (G + s C) v = -(G + s C) column of the input, for a unit input.
    std::vector<std::vector<LongComplex>> m(size, std::vector<LongComplex>(size + 1));
    for (std::size_t i = 0; i < size; ++i) {
        for (std::size_t j = 0; j < size; ++j) m[i][j] = d.g[i + 1][j + 1] + s * d.c[i + 1][j + 1];
        m[i][size] = -(d.g[i + 1][0] + s * d.c[i + 1][0]);
    }
    for (std::size_t k = 0; k < size; ++k) {
        std::size_t pivot = k;
        for (std::size_t i = k + 1; i < size; ++i)
            if (std::abs(m[i][k]) > std::abs(m[pivot][k])) pivot = i;
        std::swap(m[k], m[pivot]);
        for (std::size_t i = k + 1; i < size; ++i) {
            const LongComplex l = m[i][k] / m[k][k];
            for (std::size_t j = k; j <= size; ++j) m[i][j] -= l * m[k][j];
        }
    }
    std::vector<LongComplex> v(size);
    for (std::size_t i = size; i-- > 0;) {
        LongComplex x = m[i][size];
        for (std::size_t j = i + 1; j < size; ++j) x -= m[i][j] * v[j];
        v[i] = x / m[i][i];
    }
    std::vector<LongComplex> gains;
    for (const FilterNodes::Of& x : n.sections) gains.push_back(v[static_cast<std::size_t>(x.o) - 1]);
    return gains;
}

}  // namespace test
