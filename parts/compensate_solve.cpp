#include "parts/compensate_solve.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "analysis/circuit_poles.h"
#include "numeric/elementary.h"

namespace quelvane::compensating {

namespace {

// A relative change of a part for the Jacobian's differences: the poles are
// followed to a part in 10^13, so the columns hold to some parts in 10^7,
// which Newton's method needs no better.
constexpr double difference_step = 1e-6;
constexpr double converged = 1e-11;
// Where rounding in the poles stops the residual from falling further.
constexpr double floor_of_rounding = 1e-9;
constexpr int most_iterations = 40;
constexpr int most_halvings = 12;
// At most a factor of two a part a step: far from the solution a full
// Newton step can overshoot into a region where a pair is no pair.
constexpr double longest_step = 0.7;

// Which part of which section an unknown is.
struct Place {
    int section;
    int part;
    Group group;
};

int places_of(const Design& d, Group group, Place places[most_unknowns]) {
    int count = 0;
    for (int s = 0; s < d.count; ++s)
        for (int p = 0; p < d.sections[s].order && count < most_unknowns; ++p) places[count++] = {s, p, group};
    return count;
}

double value_at(const Design& d, Place p) {
    const Section& s = d.sections[p.section];
    return (p.group == Group::computed ? s.computed[p.part] : s.series[p.part]).value;
}

double& value_at(Design& d, Place p) {
    Section& s = d.sections[p.section];
    return (p.group == Group::computed ? s.computed[p.part] : s.series[p.part]).value;
}

// ln of each figure over the wanted one, section by section: a three-pole
// section's real pole, then f0 and Q. As many as there are unknowns. The
// poles are followed from those of a nearby design (near, the point the
// solve is at), and left in poles.
bool residuals_of(const Design& d, const Figures wanted[most_sections], const Known& near, double r[most_unknowns],
                  CircuitPoles& poles) {
    poles = circuit_poles(d, near.design, near.poles, wanted);
    if (!poles.followed) return false;
    Figures f[most_sections];
    for (int s = 0; s < d.count; ++s) f[s] = figures_of(poles.sections[s], d.sections[s].order);
    int k = 0;
    for (int s = 0; s < d.count; ++s) {
        if (d.sections[s].order == 3) r[k++] = math::log(f[s].pole_hz / wanted[s].pole_hz);
        r[k++] = math::log(f[s].f0_hz / wanted[s].f0_hz);
        r[k++] = math::log(f[s].q / wanted[s].q);
    }
    for (int i = 0; i < k; ++i)
        if (!std::isfinite(r[i])) return false;
    return true;
}

double squares(const double* v, int n) {
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += v[i] * v[i];
    return sum;
}

double largest(const double* v, int n) {
    double most = 0;
    for (int i = 0; i < n; ++i) most = std::max(most, std::abs(v[i]));
    return most;
}

// The section whose figures are furthest from the wanted ones.
int worst_section(const Place places[], const double r[], int n) {
    int worst = 0;
    for (int i = 1; i < n; ++i)
        if (std::abs(r[i]) > std::abs(r[worst])) worst = i;
    return places[worst].section;
}

// a x = b in place by elimination with partial pivoting; false when a is
// singular.
bool solve_linear(double a[most_unknowns][most_unknowns], double b[most_unknowns], int n) {
    for (int k = 0; k < n; ++k) {
        int pivot = k;
        for (int i = k + 1; i < n; ++i)
            if (std::abs(a[i][k]) > std::abs(a[pivot][k])) pivot = i;
        if (!(std::abs(a[pivot][k]) > 0)) return false;
        if (pivot != k) {
            for (int j = 0; j < n; ++j) std::swap(a[k][j], a[pivot][j]);
            std::swap(b[k], b[pivot]);
        }
        for (int i = k + 1; i < n; ++i) {
            const double l = a[i][k] / a[k][k];
            for (int j = k; j < n; ++j) a[i][j] -= l * a[k][j];
            b[i] -= l * b[k];
        }
    }
    for (int k = n - 1; k >= 0; --k) {
        double x = b[k];
        for (int j = k + 1; j < n; ++j) x -= a[k][j] * b[j];
        b[k] = x / a[k][k];
    }
    return std::isfinite(largest(b, n));
}

// The Jacobian of the residuals in ln of each part, by forward differences,
// each moved design's poles from the base point's.
bool jacobian_of(const Design& d, const Figures wanted[], const Known& base, const Place places[], int n,
                 const double r[], double j[most_unknowns][most_unknowns]) {
    for (int c = 0; c < n; ++c) {
        Design moved = d;
        value_at(moved, places[c]) *= 1 + difference_step;
        double rc[most_unknowns];
        CircuitPoles unused;
        if (!residuals_of(moved, wanted, base, rc, unused)) return false;
        for (int i = 0; i < n; ++i) j[i][c] = (rc[i] - r[i]) / difference_step;
    }
    return true;
}

Solve failed_at(int section) { return {false, section + 1}; }

// Newton's method with Broyden's updates: the Jacobian by differences costs
// a solve of the whole circuit's poles a part, an update none, and near the
// solution the updated one converges about as fast. Where a step along it
// does not lower the residual, the Jacobian is worked out afresh.
class Newton {
public:
    Newton(Design& d, const Design& exact, const Figures wanted[], Jacobian& j, Group group, Known& known)
        : d_(d), wanted_(wanted), j_(j.at), known_(known) {
        n_ = places_of(d, group, places_);
        for (int i = 0; i < n_; ++i) exact_[i] = value_at(exact, places_[i]);
        fresh_ = !j.known;
        j.known = true;
    }

    Solve solved() {
        CircuitPoles poles;
        const bool found = residuals_of(d_, wanted_, known_, r_, poles);
        known_ = {d_, poles};
        if (!found) return failed_at(0);
        if (fresh_ && !refreshed()) return failed();
        for (int iteration = 0; iteration < most_iterations; ++iteration) {
            if (largest(r_, n_) <= converged) return {true, 0};
            double step[most_unknowns];
            const Move move = stepped(step);
            if (move == Move::out_of_bounds) return failed_at(out_of_bounds_);
            if (move == Move::taken) {
                fresh_ = false;
                continue;
            }
            if (fresh_) return largest(r_, n_) <= floor_of_rounding ? Solve{true, 0} : failed();
            if (!refreshed()) return failed();
        }
        return largest(r_, n_) <= floor_of_rounding ? Solve{true, 0} : failed();
    }

private:
    enum class Move { taken, none, out_of_bounds };

    Solve failed() const { return failed_at(worst_section(places_, r_, n_)); }

    bool refreshed() {
        fresh_ = true;
        return jacobian_of(d_, wanted_, known_, places_, n_, r_, j_);
    }

    // The Newton step, shortened and then halved until it lowers the sum
    // of squares of the residuals (along which it points downhill).
    Move stepped(double step[most_unknowns]) {
        double a[most_unknowns][most_unknowns];
        std::copy(&j_[0][0], &j_[0][0] + most_unknowns * most_unknowns, &a[0][0]);
        for (int i = 0; i < n_; ++i) step[i] = -r_[i];
        if (!solve_linear(a, step, n_)) return Move::none;
        const double longest = largest(step, n_);
        if (longest > longest_step)
            for (int i = 0; i < n_; ++i) step[i] *= longest_step / longest;
        for (int halving = 0; halving < (fresh_ ? most_halvings : 2); ++halving) {
            Design next = d_;
            for (int i = 0; i < n_; ++i) {
                double& v = value_at(next, places_[i]);
                v *= math::exp(step[i]);
                if (!within(v, exact_[i])) {
                    out_of_bounds_ = places_[i].section;
                    return Move::out_of_bounds;
                }
            }
            double r[most_unknowns];
            CircuitPoles poles;
            if (residuals_of(next, wanted_, known_, r, poles) && squares(r, n_) < squares(r_, n_)) {
                updated(step, r);
                d_ = next;
                known_ = {next, poles};
                return Move::taken;
            }
            for (int i = 0; i < n_; ++i) step[i] /= 2;
        }
        return Move::none;
    }

    static bool within(double v, double exact) { return v * most_change >= exact && v <= exact * most_change; }

    // Broyden's update for the step taken and the residuals it led to.
    void updated(const double step[], const double r[]) {
        double miss[most_unknowns];
        for (int i = 0; i < n_; ++i) {
            miss[i] = r[i] - r_[i];
            for (int k = 0; k < n_; ++k) miss[i] -= j_[i][k] * step[k];
        }
        const double length = squares(step, n_);
        for (int i = 0; i < n_; ++i)
            for (int k = 0; k < n_; ++k) j_[i][k] += miss[i] * step[k] / length;
        std::copy(r, r + n_, r_);
    }

    Design& d_;
    const Figures* wanted_;
    Place places_[most_unknowns];
    int n_ = 0;
    double exact_[most_unknowns] = {};
    double r_[most_unknowns] = {};
    double (&j_)[most_unknowns][most_unknowns];
    Known& known_;  // d_ and its poles, once found
    bool fresh_ = true;
    int out_of_bounds_ = 0;
};

}  // namespace

bool figures_with_opamp(const Design& design, const Figures wanted[most_sections], Figures out[most_sections]) {
    const CircuitPoles poles = circuit_poles(design, wanted);
    for (int s = 0; s < design.count; ++s) out[s] = figures_of(poles.sections[s], design.sections[s].order);
    return poles.followed;
}

Solve solve_parts(Design& d, const Design& exact, const Figures wanted[most_sections], Jacobian& jacobian, Group group,
                  Known* known) {
    Known own;
    return Newton(d, exact, wanted, jacobian, group, known != nullptr ? *known : own).solved();
}

void ideal_figures(const Design& exact, Figures out[most_sections]) {
    for (int s = 0; s < exact.count; ++s) out[s] = figures_of(exact.sections[s]);
}

namespace {

// A design of one section of another, with its op-amp.
Design alone(const Design& d, int s) {
    Design one = d;
    one.order = d.sections[s].order;
    one.count = 1;
    one.sections[0] = d.sections[s];
    return one;
}

}  // namespace

Attempt attempted(const Design& exact, const OpAmp& opamp, const Design* start, const Known* near) {
    Attempt a;
    a.design = start != nullptr ? *start : exact;
    a.design.opamp = opamp;
    if (opamp.ideal()) {
        a.design = exact;
        return a;
    }
    Figures wanted[most_sections];
    ideal_figures(exact, wanted);
    // The sections' own Jacobians, side by side, are the cascade's but for
    // the loading, which Broyden's updates then bring in.
    Jacobian cascade;
    for (int s = 0, first = 0; s < exact.count; first += exact.sections[s++].order) {
        Design one = alone(a.design, s);
        Jacobian own;
        Known known;
        if (near != nullptr && near->poles.count == exact.count) {
            known.design = alone(near->design, s);
            known.poles.count = 1;
            known.poles.sections[0] = near->poles.sections[s];
        }
        const Solve solved = solve_parts(one, alone(exact, s), wanted + s, own, Group::computed, &known);
        if (!solved.solved) {
            a.failed_section = s + 1;
            return a;
        }
        a.design.sections[s] = one.sections[0];
        a.poles.sections[s] = known.poles.sections[0];
        for (int i = 0; i < one.order; ++i)
            for (int k = 0; k < one.order; ++k) cascade.at[first + i][first + k] = own.at[i][k];
    }
    cascade.known = true;
    // Alone, each section's poles are a close start for the cascade's.
    a.poles.count = exact.count;
    Known known{a.design, a.poles};
    const Solve whole = solve_parts(a.design, exact, wanted, cascade, Group::computed, &known);
    a.poles = known.poles;
    a.failed_section = whole.failed_section;
    a.cascade_failed = !whole.solved;
    return a;
}

}  // namespace quelvane::compensating
