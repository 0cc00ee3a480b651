#include "analysis/curves.h"

#include <algorithm>
#include <cmath>

#include "analysis/delay.h"
#include "analysis/model.h"
#include "numeric/elementary.h"

namespace quelvane {

namespace {

// The group delay's peaks are looked for at least this finely: finer than
// the sharpest the table's designs have (a Q of about 30 is some 3 % wide),
// so that a coarse sweep neither steps over one nor catches only its flank.
constexpr int searched_per_decade = 100;

// Around a peak, the steps of the sweep are drawn at least this finely.
constexpr int drawn_per_decade = 400;

// Points of pieces to a step of the sweep, as fine as at_least a decade.
struct Grid {
    double first_hz, log_step;
    int pieces;

    Grid(double first, int per_decade, int at_least)
        : first_hz(first), log_step(math::log(10.0) / per_decade), pieces((at_least + per_decade - 1) / per_decade) {}
    CurvePoint piece(int k) const {
        const double step = static_cast<double>(k) / pieces;
        return {first_hz * math::exp(step * log_step), step, false};
    }
};

// The peak, and the grid's points over the steps around it (the sweep's own
// are there already).
void add_peak(std::vector<CurvePoint>& points, const Grid& drawn, double peak_hz) {
    const double step = math::log(peak_hz / drawn.first_hz) / drawn.log_step;
    points.push_back({peak_hz, step, false});
    const int around = static_cast<int>(std::floor(step)) - 1;
    for (int k = around * drawn.pieces; k <= (around + 3) * drawn.pieces; ++k)
        if (k % drawn.pieces != 0 && k > 0) points.push_back(drawn.piece(k));
}

// The sweep's points: the steps of a decade from its first, the last one
// where the sweep ends, which for a span given may lie between two steps.
std::vector<CurvePoint> sweep_points(const std::vector<double>& sweep, int per_decade) {
    std::vector<CurvePoint> points;
    points.reserve(sweep.size());
    for (std::size_t i = 0; i + 1 < sweep.size(); ++i) points.push_back({sweep[i], static_cast<double>(i), true});
    const double last = math::log10(sweep.back() / sweep.front()) * per_decade;
    points.push_back({sweep.back(), std::abs(last - static_cast<double>(sweep.size() - 1)) < 1e-6 ? static_cast<double>(sweep.size() - 1) : last, true});
    return points;
}

std::vector<CurvePoint> points_of(const Model* models[2], int count, const std::vector<double>& sweep, int per_decade,
                                  bool with_peaks) {
    std::vector<CurvePoint> points = sweep_points(sweep, per_decade);
    if (!with_peaks) return points;
    const Grid searched(sweep.front(), per_decade, searched_per_decade), drawn(sweep.front(), per_decade, drawn_per_decade);
    const double steps = points.back().step;
    const int scanned = static_cast<int>(std::ceil(steps - 1e-9)) * searched.pieces;
    for (int c = 0; c < count; ++c)
        for (double peak : delay_peaks(*models[c], sweep.front(), per_decade * searched.pieces, scanned))
            add_peak(points, drawn, peak);
    // The built and the ideal curve may peak between the same two points;
    // none beyond the last.
    std::stable_sort(points.begin(), points.end(), [](const CurvePoint& a, const CurvePoint& b) { return a.step < b.step; });
    points.erase(std::unique(points.begin(), points.end(),
                             [](const CurvePoint& a, const CurvePoint& b) { return a.step == b.step; }),
                 points.end());
    while (points.back().step > steps) points.pop_back();
    return points;
}

// A low-pass design's response with a real op-amp rebounds toward its GBW,
// where the signal passes by the feedback part and the output resistance:
// the sweep goes on to there.
}  // namespace

int sweep_decades_above(const Design& built) {
    int decades = 2;
    if (built.kind == Kind::lowpass && !built.opamp.ideal()) {
        double top = built.cutoff_hz * 100;
        for (; top < built.opamp.gbw_hz; top *= 10) ++decades;
    }
    return decades;
}

std::vector<double> sweep_for(const Design& built, int per_decade, Span span) {
    if (span.given()) return sweep_between(span.low_hz, span.high_hz, per_decade);
    return sweep_of(built.cutoff_hz, per_decade, sweep_decades_above(built));
}

Curves curves_of(const Design& built, const Design* ideal, int per_decade, bool with_peaks, Span span) {
    const Model built_model(built);
    const std::optional<Model> ideal_model = ideal != nullptr ? std::optional<Model>(Model(*ideal)) : std::nullopt;
    const Model* models[2] = {&built_model, ideal_model ? &*ideal_model : nullptr};
    const int count = ideal != nullptr ? 2 : 1;
    Curves curves;
    const std::vector<double> sweep = sweep_for(built, per_decade, span);
    curves.points = points_of(models, count, sweep, per_decade, with_peaks);
    curves.steps = sweep_points(sweep, per_decade).back().step;
    std::vector<double> hz;
    hz.reserve(curves.points.size());
    for (const CurvePoint& p : curves.points) hz.push_back(p.hz);
    curves.built = built_model.responses_at(hz);
    if (ideal_model) curves.ideal = ideal_model->responses_at(hz);
    return curves;
}

}  // namespace quelvane
