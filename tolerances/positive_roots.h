// The real roots above zero of a polynomial of low degree, for telling
// where a magnitude rises.
#pragma once

namespace quelvane {

// g[0] + g[1] t + ... + g[degree] t^degree, g[degree] not 0, degree at most
// 6: its roots above 0 in ascending order, to within a few ulps, written
// to roots; their number. A double root counts once.
int positive_roots(const double* g, int degree, double* roots);

}  // namespace quelvane
