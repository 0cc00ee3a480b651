#include "circuit.h"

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
