/*
 * Computes reference step responses by two independent routes and measures figures on the result.
 * One route sums residue modes over a list of poles; the other multiplies a state vector by matrix
 * exponentials from one time to the next. Both fill a Sampled with values, slopes and a final
 * value, which the figure and lookup functions read as cubics between neighbouring samples.
 * Callers choose the times first, since a Sampled's three vectors run in parallel and a cubic
 * needs two samples. The routes differ in what they tolerate: residues divide by pole differences,
 * the propagator does not.
 */
#include "step_reference.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

namespace test {

namespace {

using Matrix = LongMatrix;

Matrix zeros(std::size_t n) { return Matrix(n, std::vector<Long>(n, 0)); }

Matrix product(const Matrix& a, const Matrix& b) {
    const std::size_t n = a.size();
    Matrix p = zeros(n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < n; ++k)
            if (a[i][k] != 0)
                for (std::size_t j = 0; j < n; ++j) p[i][j] += a[i][k] * b[k][j];
    return p;
}

std::vector<Long> product(const Matrix& a, const std::vector<Long>& x) {
    std::vector<Long> y(a.size(), 0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < x.size(); ++j) y[i] += a[i][j] * x[j];
    return y;
}

Long dot(const std::vector<Long>& a, const std::vector<Long>& b) {
    Long sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}


// e^(A t): the Taylor series where |A t| is at most 1/2, to 30 terms, then
// squared back.
Matrix exponential(const Matrix& a, Long t) {
    const std::size_t n = a.size();
    // The norm is the largest column sum of |a|, times t. Halving t with it keeps the two in step:
    // a norm of 3 goes 1.5, 0.75, 0.375, so t is divided by 8 and three squarings follow.
    Long norm = 0;
    for (std::size_t j = 0; j < n; ++j) {
        Long sum = 0;
        for (std::size_t i = 0; i < n; ++i) sum += std::fabs(a[i][j]);
        norm = std::max(norm, sum * t);
    }
    int squarings = 0;
    while (norm > 0.5L) norm /= 2, t /= 2, ++squarings;
    Matrix x = a;
    for (auto& row : x)
        for (Long& v : row) v *= t;
    Matrix sum = zeros(n), term = zeros(n);
    for (std::size_t i = 0; i < n; ++i) sum[i][i] = term[i][i] = 1;
    // term holds x^k / k!, built from the previous term, so no factorial is ever formed on its
    // own.
    for (int k = 1; k <= 30; ++k) {
        term = product(term, x);
        for (auto& row : term)
            for (Long& v : row) v /= k;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) sum[i][j] += term[i][j];
    }
    // Each squaring doubles the time covered, as e^(2X) is e^X times itself.
    for (int i = 0; i < squarings; ++i) sum = product(sum, sum);
    return sum;
}

// Residues of H(s)/s. The pole's own factor cancels against the 1/s, leaving -1 for low-pass and 1
// for high-pass. Low-pass poles -1 and -2 give -2 and 1, whose sum of -1 cancels the final value
// 1, so the response starts at 0. Two equal poles would divide by zero.
std::vector<LongComplex> residues_of(const std::vector<LongComplex>& poles, bool lowpass) {
    std::vector<LongComplex> r;
    for (std::size_t i = 0; i < poles.size(); ++i) {
        LongComplex x = lowpass ? -1 : 1;
        for (std::size_t j = 0; j < poles.size(); ++j)
            if (j != i) x *= (lowpass ? -poles[j] : poles[i]) / (poles[i] - poles[j]);
        r.push_back(x);
    }
    return r;
}

// Hermite's cubic over one sample step, u from 0 to 1.
struct Cubic {
    Long y0, y1, m0, m1;  // values, and slopes times the step

    Long at(Long u) const {
        const Long u2 = u * u, u3 = u2 * u;
        return (2 * u3 - 3 * u2 + 1) * y0 + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * y1 + (u3 - u2) * m1;
    }

    // Where its slope is zero inside the step.
    std::vector<Long> turns() const {
        // Coefficients of the cubic's derivative, a u^2 + b u + c.
        const Long a = 6 * y0 + 3 * m0 - 6 * y1 + 3 * m1, b = -6 * y0 - 4 * m0 + 6 * y1 - 2 * m1, c = m0;
        std::vector<Long> u;
        if (a == 0) {
            if (b != 0) u.push_back(-c / b);
        } else {
            const Long d = b * b - 4 * a * c;
            if (d >= 0) u.push_back((-b + std::sqrt(d)) / (2 * a)), u.push_back((-b - std::sqrt(d)) / (2 * a));
        }
        // Only interior points stay, since callers look at the ends themselves; the negated test
        // also drops a NaN.
        std::erase_if(u, [](Long x) { return !(x > 0 && x < 1); });
        return u;
    }
};

// Taking final off both values makes the cubic the error e itself. The slopes are multiplied by dt
// because the cubic is differentiated by u, not by t. k + 1 must still be a sample.
Cubic cell(const Sampled& s, std::size_t k) {
    const Long dt = s.t[k + 1] - s.t[k];
    return {s.value[k] - s.final, s.value[k + 1] - s.final, s.slope[k] * dt, s.slope[k + 1] * dt};
}

// The largest |e| in a cell, and where.
std::pair<Long, Long> largest(const Cubic& c) {
    std::pair<Long, Long> most{std::fabs(c.y0), 0};
    for (Long u : c.turns())
        if (std::fabs(c.at(u)) > most.first) most = {std::fabs(c.at(u)), u};
    if (std::fabs(c.y1) > most.first) most = {std::fabs(c.y1), 1};
    return most;
}

// The last time |e| is band or more.
double settled_at(const Sampled& s, Long band) {
    // Walks back from the last cell, so the first one found outside the band is the latest.
    for (std::size_t k = s.value.size() - 1; k-- > 0;) {
        const Cubic c = cell(s, k);
        const auto [most, where] = largest(c);
        if (most <= band) continue;
        // A cell's end is the next cell's start, which has already passed the test, so this
        // happens only in the last cell: the samples end before the response settles.
        if (where == 1) return static_cast<double>(s.t[k + 1]);
        Long low = where, high = 1;
        // low stays at a point where the error exceeds the band, and high moves only to points
        // where it does not.
        for (int i = 0; i < 80; ++i) {
            const Long middle = (low + high) / 2;
            (std::fabs(c.at(middle)) > band ? low : high) = middle;
        }
        return static_cast<double>(s.t[k] + low * (s.t[k + 1] - s.t[k]));
    }
    return 0;
}

}  // namespace

// A pole below the axis adds what its conjugate above does, conjugated:
// each pair is summed once, its real part twice (a real pole's imaginary
// part may be a rounding's).
Sampled sampled_from_poles(const std::vector<LongComplex>& poles, bool lowpass, const std::vector<Long>& times) {
    // Residues need the full list, conjugates included, even though only half of each pair becomes
    // a Mode below.
    const std::vector<LongComplex> all = residues_of(poles, lowpass);
    struct Mode {
        LongComplex p, r, now, turn;
        Long weight;
    };
    std::vector<Mode> modes;
    for (std::size_t i = 0; i < poles.size(); ++i) {
        const bool real = std::fabs(poles[i].imag()) <= 1e-12L * std::abs(poles[i]);
        if (real || poles[i].imag() > 0) modes.push_back({poles[i], all[i], all[i], 1, real ? 1.0L : 2.0L});
    }
    Sampled s{times, {}, {}, lowpass ? 1.0L : 0.0L};
    Long last_dt = -1;
    for (std::size_t k = 0; k < times.size(); ++k) {
        const Long dt = k > 0 ? times[k] - times[k - 1] : 0;
        // turn is e^(p dt) for one particular dt, so a changed step needs a new one. The first
        // sample has dt = 0, which makes the second start afresh too.
        const bool afresh = k % 256 == 0 || std::fabs(dt - last_dt) > 1e-9L * dt;
        Long value = 0, slope = 0;
        for (Mode& m : modes) {
            // The products by hand (std::complex guards against infinities
            // at a high price), and now and then afresh, so that their
            // rounding never adds up.
            if (afresh) {
                m.now = m.r * std::exp(m.p * times[k]), m.turn = std::exp(m.p * dt);
            } else {
                // re is kept apart because the imaginary part on the next line still needs the old
                // real part.
                const Long re = m.now.real() * m.turn.real() - m.now.imag() * m.turn.imag();
                m.now = {re, m.now.real() * m.turn.imag() + m.now.imag() * m.turn.real()};
            }
            value += m.weight * m.now.real();
            // The derivative of r e^(p t) is p times it; this is the real part of that product.
            slope += m.weight * (m.now.real() * m.p.real() - m.now.imag() * m.p.imag());
        }
        last_dt = dt;
        s.value.push_back(s.final + value);
        s.slope.push_back(slope);
    }
    return s;
}

Long envelope_below(const std::vector<LongComplex>& poles, bool lowpass, Long band) {
    const std::vector<LongComplex> r = residues_of(poles, lowpass);
    // By the triangle inequality this bounds the distance from the final value. With each real
    // part negative it only falls, which lets the doubling below end and makes the bisection
    // valid; high is returned as the side already within band.
    const auto envelope = [&](Long t) {
        Long sum = 0;
        for (std::size_t i = 0; i < poles.size(); ++i) sum += std::abs(r[i]) * std::exp(poles[i].real() * t);
        return sum;
    };
    Long high = 1 / std::abs(poles[0]);
    while (envelope(high) > band) high *= 2;
    Long low = 0;
    for (int i = 0; i < 100; ++i) {
        const Long middle = (low + high) / 2;
        (envelope(middle) > band ? low : high) = middle;
    }
    return high;
}

std::vector<Long> sample_times(const std::vector<LongComplex>& poles, Long dt, Long end) {
    // Each pole's step and how long it asks for it.
    std::vector<std::pair<Long, Long>> asks;
    // Only poles too fast for dt ask for anything. With dt = 1e-5, a pole at -1e6 asks for steps
    // of 1e-7 until 3e-5, about 300 of them. Real parts must be negative for the lifetime to be
    // positive.
    for (const LongComplex& p : poles)
        if (0.1L / std::abs(p) < dt) asks.emplace_back(0.1L / std::abs(p), 30 / -p.real());
    std::vector<Long> times{0};
    // The last time may pass end by less than one step, so the whole range is covered.
    while (times.back() < end) {
        Long step = dt;
        for (const auto& [small, life] : asks)
            if (times.back() < life) step = std::min(step, small);
        times.push_back(times.back() + step);
    }
    return times;
}

Sampled sampled_from_states(const States& st, const std::vector<Long>& times) {
    const Matrix inverse_a = inverse_of(st.a);
    std::vector<Long> end = product(inverse_a, st.b);
    for (Long& x : end) x = -x;
    Sampled s{times, {}, {}, dot(st.c, end) + st.d};
    // z is the distance from the settled state. It obeys z' = A z with no input term, so the
    // propagator alone moves it exactly, and the output is final + C z with slope C A z. The start
    // is x just after the step, so times must begin at 0.
    std::vector<Long> z = st.jump;
    for (std::size_t i = 0; i < z.size(); ++i) z[i] -= end[i];
    std::vector<Long> c_a(st.c.size(), 0);
    for (std::size_t i = 0; i < st.c.size(); ++i)
        for (std::size_t j = 0; j < st.c.size(); ++j) c_a[j] += st.c[i] * st.a[i][j];
    // One propagator for each step the times take, the steps' differences
    // of rounding (parts in 10^15, as the times add up) aside.
    std::map<Long, Matrix> propagators;
    for (std::size_t k = 0; k < times.size(); ++k) {
        if (k > 0) {
            const Long dt = times[k] - times[k - 1];
            // The first key not below dt, less the tolerance, is the only candidate needed; if it
            // lies above the tolerance too, this step is new.
            auto found = propagators.lower_bound(dt * (1 - 1e-12L));
            if (found == propagators.end() || found->first > dt * (1 + 1e-12L)) found = propagators.emplace(dt, exponential(st.a, dt)).first;
            z = product(found->second, z);
        }
        s.value.push_back(s.final + dot(st.c, z));
        s.slope.push_back(dot(c_a, z));
    }
    return s;
}

std::vector<LongComplex> poles_of(const States& states) { return eigenvalues(states.a); }

// Block by block, each driven by the one before: the signal between blocks
// is `through` over the states so far plus `direct` times the input.
States cascade_states(const std::vector<LongComplex>& poles, bool lowpass) {
    struct Block {
        Matrix a;
        std::vector<Long> b, c;
        Long d;
    };
    std::vector<Block> blocks;
    for (const LongComplex& p : poles) {
        if (std::fabs(p.imag()) <= 1e-12L * std::abs(p)) {
            const Long q = p.real();
            // Low-pass is -q / (s - q); high-pass s / (s - q) is split into 1 + q / (s - q), hence
            // the direct 1.
            blocks.push_back(lowpass ? Block{{{q}}, {-q}, {1}, 0} : Block{{{q}}, {q}, {1}, 1});
        } else if (p.imag() > 0) {
            // The pair's denominator is s^2 + a s + b, std::norm being the squared magnitude: -3 +
            // 4i gives a = 6, b = 25. High-pass is 1 - (a s + b) over it.
            const Long a = -2 * p.real(), b = std::norm(p);
            const Matrix m{{0, 1}, {-b, -a}};
            blocks.push_back(lowpass ? Block{m, {0, 1}, {b, 0}, 0} : Block{m, {0, 1}, {-b, -a}, 1});
        }
    }
    std::size_t n = 0;
    for (const Block& k : blocks) n += k.b.size();
    // jump stays zero: the input reaches these states only through their derivatives, and a
    // high-pass output's leap comes from d.
    States s{zeros(n), std::vector<Long>(n, 0), {}, std::vector<Long>(n, 0), 0};
    std::vector<Long> through(n, 0);
    Long direct = 1;
    std::size_t at = 0;
    for (const Block& k : blocks) {
        const std::size_t m = k.b.size();
        for (std::size_t i = 0; i < m; ++i) {
            for (std::size_t j = 0; j < m; ++j) s.a[at + i][at + j] = k.a[i][j];
            for (std::size_t j = 0; j < at; ++j) s.a[at + i][j] += k.b[i] * through[j];
            s.b[at + i] = k.b[i] * direct;
        }
        // Updated only after the block's rows have used the old values. A low-pass block has d = 0
        // and wipes out the earlier states, leaving its own output; a high-pass block has d = 1
        // and keeps them.
        for (std::size_t j = 0; j < at; ++j) through[j] *= k.d;
        for (std::size_t i = 0; i < m; ++i) through[at + i] = k.c[i];
        direct *= k.d;
        at += m;
    }
    s.c = through;
    s.d = direct;
    return s;
}

States filter_states(const FilterCircuit& filter) {
    const FilterEquations e = filter_equations(filter);
    const Matrix c_inverse = inverse_of(e.c);
    // Solved for v', which needs an invertible C. The step's u' is an impulse, so its term becomes
    // a jump of -C^-1 c_in in the node voltages instead of a lasting drive.
    States s{product(c_inverse, e.g), product(c_inverse, e.g_in), std::vector<Long>(e.g.size(), 0), product(c_inverse, e.c_in), 0};
    for (auto& row : s.a)
        for (Long& v : row) v = -v;
    for (Long& v : s.b) v = -v;
    for (Long& v : s.jump) v = -v;
    s.c[e.output] = 1;
    return s;
}

StepFigures figures_of(const Sampled& s, bool lowpass) {
    // Turns a high-pass undershoot into a positive swing, so one maximum serves both kinds.
    const Long sign = lowpass ? 1 : -1;
    Long swing = sign * (s.value[0] - s.final);
    for (std::size_t k = 0; k + 1 < s.value.size(); ++k) {
        const Cubic c = cell(s, k);
        swing = std::max(swing, sign * c.y1);
        for (Long u : c.turns()) swing = std::max(swing, sign * c.at(u));
    }
    // A response that never passes its final value reports 0. The bands are absolute, so 0.01 is 1
    // % of the unit step.
    return {static_cast<double>(std::max(swing, 0.0L) * 100), settled_at(s, 0.01L), settled_at(s, 0.001L)};
}

Long value_at(const Sampled& s, Long t) {
    const auto after = std::upper_bound(s.t.begin(), s.t.end(), t);
    // The cell starts at the last sample not after t, clamped to real cells: at the final sample
    // it is the last cell with u = 1. A t outside the samples extends the nearest cubic.
    const std::size_t k = std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(after - s.t.begin() - 1, 0)), s.t.size() - 2);
    return cell(s, k).at((t - s.t[k]) / (s.t[k + 1] - s.t[k])) + s.final;
}

}  // namespace test
