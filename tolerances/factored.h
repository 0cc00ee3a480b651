// A build whose sections load each other, once its sections' poles are
// known (tolerances/followed.h): the chain's determinant as their
// polynomial times that of the poles the op-amps add, far beyond them.
// The latter comes from dividing the former, expanded, by the former's
// near factors; on the imaginary axis the magnitude is then as cheap as a
// build's whose sections do not load each other, where the chain costs
// four times as much.
#pragma once

#include <optional>

#include "tolerances/chain.h"
#include "tolerances/followed.h"

namespace quelvane {

constexpr int most_far = 2 * most_sections;  // two a section: the op-amp's own and its output pin's

struct Factored {
    int count = 0;
    EvenOdd numerators[most_sections];  // the chain's divisors
    EvenOdd near[most_sections];        // x^2 - sum x + product, times x - real for three poles
    // The far poles' polynomial in the even and odd parts of EvenOdd.
    double far_even[most_far / 2 + 1] = {}, far_odd[most_far / 2] = {};
    int far_degree = 0;
};

// None where the division does not come out (far poles not far enough
// beyond the near ones, or poles not found where they are), told by its
// remainder and by the magnitude against the chain's at the ends of the
// range of x it is to be evaluated over and at 1.
std::optional<Factored> factored_of(const Chain& chain, const NearPoles poles[], const int orders[], double low_x,
                                    double high_x);

// As chain_norms: the numerators' norms and the denominator's at x_k.
void factored_norms(const Factored& f, const double* x, const double* u, int count, double* numerators,
                    double* denominators);
double factored_power(const Factored& f, double x);

}  // namespace quelvane
