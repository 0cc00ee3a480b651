#include "analysis/step.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "analysis/propagator.h"
#include "analysis/state_space.h"
#include "analysis/tail.h"

namespace quelvane {

namespace {

// The error from the final value, e = C z with z the state less its final
// one, in the states' time.
struct Model {
    StateSpace s;
    Vector slope;  // C A: e'
    Vector start;  // z just after the step
    double final_value = 0;
    bool lowpass = true;
};

std::optional<Model> model_of(const Design& design) {
    std::optional<StateSpace> s = state_space_of(design);
    if (!s) return std::nullopt;
    Model m;
    m.s = *s;
    m.lowpass = design.kind == Kind::lowpass;
    // A x + B = 0 at the end.
    Vector end = s->b;
    for (int i = 0; i < end.n; ++i) end[i] = -end[i];
    if (!solve(s->a, end)) return std::nullopt;
    m.final_value = dot(s->c, end) + s->d;
    m.start = s->jump;
    for (int i = 0; i < end.n; ++i) m.start[i] -= end[i];
    m.slope = row_product(s->c, s->a);
    return m;
}

// The step the response is scanned at, from the ideal poles (a real
// op-amp's own are far away and die at once): half a radian of the fastest
// pole among those that are slow to die, no more than 20 times faster than
// the slowest.
double pace_of(const Design& design) {
    Complex poles[2 * most_sections + 1];
    int count = 0;
    for (int i = 0; i < design.count; ++i) count += roots_of(transfer_function(design.sections[i]).denominator, poles + count);
    double least = INFINITY;
    for (int i = 0; i < count; ++i)
        if (-poles[i].real() > 0) least = std::min(least, -poles[i].real());
    double fastest = 0;
    for (int i = 0; i < count; ++i)
        if (-poles[i].real() <= 20 * least) fastest = std::max(fastest, magnitude(poles[i]));
    return fastest > 0 ? 0.5 / fastest : 0.1;
}

// A point of the response: its state, error and slope.
struct Point {
    Vector z;
    double t = 0, e = 0, de = 0;
};

Point point_at(const Model& m, const Vector& z, double t) { return {z, t, dot(m.s.c, z), dot(m.slope, z)}; }

// From one point to the next, h / 2^level on.
struct Cell {
    Point left;
    double e = 0, de = 0;  // at its right end
    int level = 0;
};

struct Extreme {
    double t = 0, e = 0;
};

// Where the slope changes sign in the cell, by halving it on the exact
// propagators, the last half by the slope's straight line.
Extreme extremum_in(const Model& m, const Propagator& p, const Cell& cell) {
    Vector z = cell.left.z;
    double t = cell.left.t, e = cell.left.e, de = cell.left.de, right_de = cell.de;
    double width = std::ldexp(p.h, -cell.level);
    for (int j = cell.level + 1; j <= p.levels; ++j) {
        width /= 2;
        Vector middle = z;
        advance(p.less_one[static_cast<std::size_t>(j)], middle);
        const double slope = dot(m.slope, middle);
        if (slope != 0 && (slope > 0) == (de > 0)) {
            z = middle, t += width, e = dot(m.s.c, middle), de = slope;
        } else {
            right_de = slope;
        }
    }
    const double tau = de == right_de ? 0 : width * de / (de - right_de);
    return {t + tau, e + de * tau / 2};
}

// The same from the ends' slopes alone: near enough to tell whether the
// exact one is worth finding.
double rough_extremum(const Cell& cell, double width) {
    const double de = cell.left.de, right_de = cell.de;
    const double tau = de == right_de ? 0 : width * de / (de - right_de);
    return cell.left.e + de * tau / 2;
}

bool turns(const Cell& cell) { return cell.left.de * cell.de <= 0; }

// The cell's largest |e|: an end's or its extremum's.
Extreme largest_in(const Model& m, const Propagator& p, const Cell& cell) {
    Extreme most{cell.left.t, std::abs(cell.left.e)};
    if (turns(cell)) {
        const Extreme x = extremum_in(m, p, cell);
        if (std::abs(x.e) > most.e) most = {x.t, std::abs(x.e)};
    }
    return most;
}

// The last time in the cell at which |e| leaves the band: after its
// largest |e|, where it is outside, and before its right end, inside.
double crossing_in(const Model& m, const Propagator& p, const Cell& cell, double band) {
    const Extreme most = largest_in(m, p, cell);
    Vector z = cell.left.z;
    double t = cell.left.t, left = std::abs(cell.left.e), right = std::abs(cell.e);
    double width = std::ldexp(p.h, -cell.level);
    for (int j = cell.level + 1; j <= p.levels; ++j) {
        width /= 2;
        Vector middle = z;
        advance(p.less_one[static_cast<std::size_t>(j)], middle);
        const double size = std::abs(dot(m.s.c, middle));
        if (t + width <= most.t || size > band) {
            z = middle, t += width, left = size;
        } else {
            right = size;
        }
    }
    if (t < most.t) width -= most.t - t, t = most.t, left = most.e;
    return left <= right ? t : t + width * (left - band) / (left - right);
}

constexpr double bands[] = {0.01, 0.001};  // of the step: 1 % and 0.1 %

// What a scan finds: its last cell outside each band, and the farthest
// swing past the final value.
struct Scan {
    std::optional<Cell> last_outside[2];
    double swing = -INFINITY;  // the sign's way: up for a low-pass design
};

// A cell's extremum, found once for all who ask.
struct Lazy {
    const Model& m;
    const Propagator& p;
    const Cell& cell;
    std::optional<Extreme> found;

    double e() {
        if (!found) found = extremum_in(m, p, cell);
        return found->e;
    }
};

void look_at(const Model& m, const Propagator& p, const Cell& cell, Scan& scan) {
    const double sign = m.lowpass ? 1 : -1, width = std::ldexp(p.h, -cell.level);
    Lazy extremum{m, p, cell, std::nullopt};
    scan.swing = std::max(scan.swing, sign * cell.e);
    if (sign * cell.left.de > 0 && sign * cell.de <= 0) {
        const double rough = sign * rough_extremum(cell, width);
        if (rough > scan.swing - 0.05 * std::abs(rough) - 1e-9) scan.swing = std::max(scan.swing, sign * extremum.e());
    }
    for (int b = 0; b < 2; ++b) {
        bool outside = std::abs(cell.left.e) > bands[b] || std::abs(cell.e) > bands[b];
        if (!outside && turns(cell) && std::abs(rough_extremum(cell, width)) > 0.8 * bands[b])
            outside = std::abs(extremum.e()) > bands[b];
        if (outside) scan.last_outside[b] = cell;
    }
}

// The tail bound is looked at every few steps: it costs one step.
constexpr int bound_every = 8;
constexpr long most_cells = 1L << 20;

// A swing past the final value smaller than this (a thousandth of a point)
// is none: a response that never swings is not followed for ever.
constexpr double least_swing = 1e-5;

// Whether nothing after the state can matter: the response stays within
// the narrow band, and swings no farther than it has.
bool done(const Square& weight, const Scan& scan, const Vector& z) {
    const double most = peak_margin * std::min(bands[1], std::max(scan.swing, least_swing));
    return tail_bound(weight, z) <= most * most;
}

// From the step on: halving steps first, from the finest up to h, for the
// op-amps' fast poles; then h at a time until the bound says that nothing
// after matters.
Scan scanned(const Model& m, const Propagator& p, const std::optional<Square>& weight) {
    Scan scan;
    Point at = point_at(m, m.start, 0);
    scan.swing = (m.lowpass ? 1 : -1) * at.e;
    for (long k = 0; k < most_cells; ++k) {
        const int level = static_cast<int>(std::max(0L, p.levels - std::max(0L, k - 1)));
        Cell cell{at, 0, 0, level};
        Vector z = at.z;
        advance(p.less_one[static_cast<std::size_t>(level)], z);
        at = point_at(m, z, cell.left.t + std::ldexp(p.h, -level));
        cell.e = at.e, cell.de = at.de;
        look_at(m, p, cell, scan);
        if (level == 0 && k % bound_every == 0 && weight && done(*weight, scan, at.z)) break;
    }
    return scan;
}

std::vector<StepPoint> points_of(const Model& m, double settled, int count) {
    std::vector<StepPoint> points;
    count = std::max(count, 2);
    points.reserve(static_cast<std::size_t>(count));
    const double dt = settled / (count - 1);
    const Square f = exponential_less_one(m.s.a, dt);
    Vector z = m.start;
    for (int i = 0; i < count; ++i) {
        points.push_back({i * dt * m.s.time_unit_s, m.final_value + dot(m.s.c, z)});
        advance(f, z);
    }
    return points;
}

// At least so many halvings of h: the refined extrema and crossings are
// exact to within h / 256, and the last of it by a straight line.
constexpr int least_levels = 8;

}  // namespace

Step step_response(const Design& design, int points) {
    Step out;
    const std::optional<Model> model = model_of(design);
    if (!model || model->s.a.n == 0) return out;
    const Model& m = *model;
    const Propagator p = propagator_of(m.s.a, pace_of(design), least_levels);
    const std::optional<Square> weight = tail_weight(m.s.c, p);
    const Scan scan = scanned(m, p, weight);
    double settled[2] = {};
    for (int b = 0; b < 2; ++b)
        if (scan.last_outside[b]) settled[b] = crossing_in(m, p, *scan.last_outside[b], bands[b]);
    out.final_value = m.final_value;
    out.overshoot_percent = std::max(0.0, scan.swing) * 100;
    out.settling_time_s = settled[0] * m.s.time_unit_s;
    out.settled_s = settled[1] * m.s.time_unit_s;
    out.points = points_of(m, settled[1], points);
    return out;
}

}  // namespace quelvane
