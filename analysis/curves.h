// The response over a sweep, as a table and a picture show it: the sweep's
// own points and, where a curve's group delay peaks, more of them, so that
// the peak shown is the true one however sharp.
#pragma once

#include <vector>

#include "analysis/response.h"

namespace quelvane {

struct CurvePoint {
    double hz = 0;
    double step = 0;        // where it stands along the sweep, in the sweep's steps from its first point
    bool on_sweep = false;  // one of the sweep's own points
};

struct Curves {
    std::vector<CurvePoint> points;  // in rising frequency
    double steps = 0;                // the sweep's last point's step
    std::vector<Response> built, ideal;  // at every point; ideal only beside other parts
};

// How many decades above its cutoff a design's response is swept: two, and
// for a low-pass design with a real op-amp up to the op-amp's GBW, where its
// response rebounds.
int sweep_decades_above(const Design& built);

// The frequencies a sweep spans, when they are given; else about the
// cutoff.
struct Span {
    double low_hz = 0, high_hz = 0;
    bool given() const { return low_hz > 0; }
};

// The sweep of per_decade points a decade over the span, or about the
// built design's cutoff.
std::vector<double> sweep_for(const Design& built, int per_decade, Span span);

// The built design's response and, when ideal is not null, the ideal
// one's, over the sweep; with peaks, the points about every delay peak of
// either.
Curves curves_of(const Design& built, const Design* ideal, int per_decade, bool with_peaks, Span span = {});

}  // namespace quelvane
