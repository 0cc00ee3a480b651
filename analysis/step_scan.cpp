#include "analysis/step_scan.h"

#include <algorithm>
#include <cmath>

#include "analysis/tail.h"

namespace quelvane {

std::optional<StepModel> step_model_of(const Design& design) {
    std::optional<StateSpace> s = state_space_of(design);
    if (!s) return std::nullopt;
    StepModel m;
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

namespace {

// A point of the response: its state, error and slope.
struct Point {
    Vector z;
    double t = 0, e = 0, de = 0;
};

Point point_at(const StepModel& m, const Vector& z, double t) { return {z, t, dot(m.s.c, z), dot(m.slope, z)}; }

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
Extreme extremum_in(const StepModel& m, const Propagator& p, const Cell& cell) {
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
Extreme largest_in(const StepModel& m, const Propagator& p, const Cell& cell) {
    Extreme most{cell.left.t, std::abs(cell.left.e)};
    if (turns(cell)) {
        const Extreme x = extremum_in(m, p, cell);
        if (std::abs(x.e) > most.e) most = {x.t, std::abs(x.e)};
    }
    return most;
}

// The last time in the cell at which |e| leaves the band: after its
// largest |e|, where it is outside, and before its right end, inside.
double crossing_in(const StepModel& m, const Propagator& p, const Cell& cell, double band) {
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

// What a scan finds: its last cell outside each band, and the farthest
// swing past the final value.
struct Scan {
    std::optional<Cell> last_outside[2];
    double swing = -INFINITY;  // the sign's way: up for a low-pass design
};

// A cell's extremum, found once for all who ask.
struct Lazy {
    const StepModel& m;
    const Propagator& p;
    const Cell& cell;
    std::optional<Extreme> found;

    double e() {
        if (!found) found = extremum_in(m, p, cell);
        return found->e;
    }
};

// A cell's swing past the final value, and whether it is outside each
// band. The rough extremum errs by a few per cent of the swing (the slope is
// no straight line over a whole cell): extrema near the farthest swing so
// far, or near a band, are found exactly.
void look_at(const StepModel& m, const Propagator& p, const Cell& cell, Scan& scan) {
    const double sign = m.lowpass ? 1 : -1, width = std::ldexp(p.h, -cell.level);
    Lazy extremum{m, p, cell, std::nullopt};
    scan.swing = std::max(scan.swing, sign * cell.e);
    if (sign * cell.left.de > 0 && sign * cell.de <= 0) {
        const double rough = sign * rough_extremum(cell, width);
        if (rough > scan.swing - 0.05 * std::abs(rough) - 1e-9) scan.swing = std::max(scan.swing, sign * extremum.e());
    }
    for (int b = 0; b < 2; ++b) {
        bool outside = std::abs(cell.left.e) > settling_bands[b] || std::abs(cell.e) > settling_bands[b];
        if (!outside && turns(cell) && std::abs(rough_extremum(cell, width)) > 0.8 * settling_bands[b])
            outside = std::abs(extremum.e()) > settling_bands[b];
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
    const double most = peak_margin * std::min(settling_bands[1], std::max(scan.swing, least_swing));
    return tail_bound(weight, z) <= most * most;
}

// From the step on: halving steps first, from the finest up to h, for the
// op-amps' fast poles; then h at a time until the bound says that nothing
// after matters.
Scan scan_of(const StepModel& m, const Propagator& p, const Square& weight) {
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
        if (level == 0 && k % bound_every == 0 && done(weight, scan, at.z)) break;
    }
    return scan;
}

}  // namespace

StepScan scanned(const StepModel& m, const Propagator& p, const Square& weight) {
    const Scan scan = scan_of(m, p, weight);
    StepScan out;
    out.swing = scan.swing;
    for (int b = 0; b < 2; ++b)
        if (scan.last_outside[b]) out.settled[b] = crossing_in(m, p, *scan.last_outside[b], settling_bands[b]);
    return out;
}

}  // namespace quelvane
