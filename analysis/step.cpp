#include "analysis/step.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "analysis/propagator.h"
#include "analysis/step_scan.h"
#include "analysis/tail.h"

namespace quelvane {

namespace {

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

std::vector<StepPoint> points_of(const StepModel& m, double settled, int count) {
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

// A response that does not die away has no figures.
Step step_response(const Design& design, int points) {
    Step out;
    const std::optional<StepModel> model = step_model_of(design);
    if (!model || model->s.a.n == 0) return out;
    const StepModel& m = *model;
    const Propagator p = propagator_of(m.s.a, pace_of(design), least_levels);
    const std::optional<Square> weight = tail_weight(m.s.c, p);
    if (!weight) return out;
    const StepScan scan = scanned(m, p, *weight);
    out.final_value = m.final_value;
    out.overshoot_percent = std::max(0.0, scan.swing) * 100;
    out.settling_time_s = scan.settled[0] * m.s.time_unit_s;
    out.settled_s = scan.settled[1] * m.s.time_unit_s;
    out.points = points_of(m, scan.settled[1], points);
    return out;
}

}  // namespace quelvane
