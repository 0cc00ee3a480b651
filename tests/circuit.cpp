#include "circuit.h"

#include "eigenvalues.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace test {

namespace {

using Matrix = std::vector<std::vector<double>>;

Matrix zeros(size_t n) { return Matrix(n, std::vector<double>(n, 0.0)); }

// Node 0 is ground, and the input too: a source is a short for the natural
// response. Nodes 1 to m are the unknowns; the last is the op-amp output.
struct Network {
    size_t nodes;  // unknowns
    Matrix g = zeros(nodes), c = zeros(nodes);

    // A conductance or capacitance between nodes a and b.
    void add(Matrix& m, size_t a, size_t b, double value) {
        if (a > 0) m[a - 1][a - 1] += value;
        if (b > 0) m[b - 1][b - 1] += value;
        if (a > 0 && b > 0) {
            m[a - 1][b - 1] -= value;
            m[b - 1][a - 1] -= value;
        }
    }
    void resistor(size_t a, size_t b, double ohms) { add(g, a, b, 1 / ohms); }
    void capacitor(size_t a, size_t b, double farads) { add(c, a, b, farads); }
    void element(bool resistor_, size_t a, size_t b, double value) {
        resistor_ ? resistor(a, b, value) : capacitor(a, b, value);
    }
    // An ideal follower: v_o is v_p, and the output's node has no equation
    // of its own (the op-amp gives whatever current it takes).
    void ideal_follower(size_t p, size_t o) {
        for (Matrix* m : {&g, &c}) {
            for (auto& row : *m) {
                row[p - 1] += row[o - 1];
                row.erase(row.begin() + static_cast<long>(o - 1));
            }
            m->erase(m->begin() + static_cast<long>(o - 1));
        }
        --nodes;
    }
    // The output's own equation in place of its node's: dv_o/dt = wt (v_p - v_o).
    void follower(size_t p, size_t o, double wt) {
        if (wt == 0) return ideal_follower(p, o);
        g[o - 1].assign(nodes, 0.0);
        c[o - 1].assign(nodes, 0.0);
        c[o - 1][o - 1] = 1;
        g[o - 1][o - 1] = wt;
        g[o - 1][p - 1] = -wt;
    }
};

Matrix inverse(Matrix a) {
    const size_t n = a.size();
    Matrix inv = zeros(n);
    for (size_t i = 0; i < n; ++i) inv[i][i] = 1;
    for (size_t col = 0; col < n; ++col) {
        size_t pivot = col;
        for (size_t r = col + 1; r < n; ++r)
            if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
        if (a[pivot][col] == 0) throw std::runtime_error("singular");
        std::swap(a[col], a[pivot]);
        std::swap(inv[col], inv[pivot]);
        const double d = a[col][col];
        for (size_t j = 0; j < n; ++j) a[col][j] /= d, inv[col][j] /= d;
        for (size_t r = 0; r < n; ++r) {
            if (r == col) continue;
            const double f = a[r][col];
            for (size_t j = 0; j < n; ++j) a[r][j] -= f * a[col][j], inv[r][j] -= f * inv[col][j];
        }
    }
    return inv;
}

Matrix product(const Matrix& a, const Matrix& b) {
    const size_t n = a.size();
    Matrix p = zeros(n);
    for (size_t i = 0; i < n; ++i)
        for (size_t k = 0; k < n; ++k)
            for (size_t j = 0; j < n; ++j) p[i][j] += a[i][k] * b[k][j];
    return p;
}

// det(sI - A), lowest power first, by the Faddeev-LeVerrier recursion.
std::vector<double> characteristic(const Matrix& a) {
    const size_t n = a.size();
    std::vector<double> coefficient(n + 1);
    coefficient[n] = 1;
    Matrix m = zeros(n);
    for (size_t k = 1; k <= n; ++k) {
        Matrix next = product(a, m);
        for (size_t i = 0; i < n; ++i) next[i][i] += coefficient[n - k + 1];
        m = next;
        const Matrix am = product(a, m);
        double trace = 0;
        for (size_t i = 0; i < n; ++i) trace += am[i][i];
        coefficient[n - k] = -trace / static_cast<double>(k);
    }
    return coefficient;
}

}  // namespace

Poles circuit_poles(const SectionCircuit& s, double gbw_hz) {
    const double wt = 2 * std::numbers::pi * gbw_hz;
    auto series = [&](Network& net, int i, size_t a, size_t b) { net.element(s.lowpass, a, b, s.series[i]); };
    auto element = [&](Network& net, int i, size_t a, size_t b) { net.element(!s.lowpass, a, b, s.elements[i]); };
    Network net{static_cast<size_t>(s.order) + 1};
    if (s.order == 2) {
        // in = 0 (and ground), a = 1, p = 2, o = 3
        series(net, 0, 0, 1);
        series(net, 1, 1, 2);
        element(net, 0, 1, 3);
        element(net, 1, 2, 0);
        net.follower(2, 3, wt);
    } else {
        // a = 1, b = 2, p = 3, o = 4
        series(net, 0, 0, 1);
        element(net, 0, 1, 0);
        series(net, 1, 1, 2);
        element(net, 1, 2, 4);
        series(net, 2, 2, 3);
        element(net, 2, 3, 0);
        net.follower(3, 4, wt);
    }
    Matrix a = product(inverse(net.c), net.g);
    // In units of the section's own time constant, so that the
    // characteristic polynomial is well conditioned.
    double unit = 0;
    for (const auto& row : a)
        for (double x : row) unit = std::max(unit, std::abs(x));
    for (auto& row : a)
        for (double& x : row) x = -x / unit;
    Poles poles = roots(characteristic(a));
    for (Complex& p : poles) p *= unit;
    return poles;
}

Figures figures_from(const Poles& all, int order, double reference_pole_hz) {
    Poles poles = all;
    std::sort(poles.begin(), poles.end(), [](Complex a, Complex b) { return std::abs(a) < std::abs(b); });
    poles.resize(static_cast<size_t>(order));
    Figures f;
    const double two_pi = 2 * std::numbers::pi;
    if (order == 3) {
        // The real pole is the one without a partner; of three real ones, the
        // one nearest to the reference.
        const bool all_real = std::all_of(poles.begin(), poles.end(), [](Complex p) { return std::abs(p.imag()) < 1e-9 * std::abs(p); });
        const auto distance = [&](Complex p) {
            return all_real ? std::abs(std::log(std::abs(p) / two_pi / reference_pole_hz)) : std::abs(p.imag());
        };
        auto real = std::min_element(poles.begin(), poles.end(), [&](Complex a, Complex b) { return distance(a) < distance(b); });
        f.pole_hz = std::abs(*real) / two_pi;
        poles.erase(real);
    }
    const double w0 = std::sqrt(std::abs(poles[0] * poles[1]));
    f.f0_hz = w0 / two_pi;
    f.q = w0 / -(poles[0] + poles[1]).real();
    return f;
}

}  // namespace test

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

LongMatrix long_inverse(LongMatrix a) {
    const std::size_t n = a.size();
    LongMatrix inv(n, std::vector<Real>(n, 0));
    for (std::size_t i = 0; i < n; ++i) inv[i][i] = 1;
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (a[pivot][col] == 0) throw std::runtime_error("singular");
        std::swap(a[col], a[pivot]);
        std::swap(inv[col], inv[pivot]);
        const Real d = a[col][col];
        for (std::size_t j = 0; j < n; ++j) a[col][j] /= d, inv[col][j] /= d;
        for (std::size_t r = 0; r < n; ++r) {
            if (r == col) continue;
            const Real f = a[r][col];
            for (std::size_t j = 0; j < n; ++j) a[r][j] -= f * a[col][j], inv[r][j] -= f * inv[col][j];
        }
    }
    return inv;
}

}  // namespace

std::vector<LongComplex> filter_poles(const FilterCircuit& f) {
    const FilterNodes n = nodes_of(f);
    const Descriptor d = descriptor_of(f, n);
    // The input is a source: grounded for the natural response.
    const LongMatrix c_inverse = long_inverse(without_input(d.c)), g = without_input(d.g);
    const std::size_t size = g.size();
    LongMatrix a(size, std::vector<Real>(size, 0));
    for (std::size_t i = 0; i < size; ++i)
        for (std::size_t k = 0; k < size; ++k)
            for (std::size_t j = 0; j < size; ++j) a[i][j] -= c_inverse[i][k] * g[k][j];
    return eigenvalues(a);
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
