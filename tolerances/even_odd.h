// The norm of a polynomial on the imaginary axis from its even and odd
// parts (EvenOdd, tolerances/chain.h), at a chunk of points: for the
// vectorized loops of chain.cpp and factored.cpp, which inline it.
#pragma once

#include "tolerances/chain.h"
#include "tolerances/clones.h"

namespace quelvane {

// product[k] *= |p(j x_k)|^2 = e^2 + u o^2, as tolerances/measure.cpp has a
// polynomial's.
template <int degree>
QUELVANE_INLINE_IN_CLONES void multiply_norms_of(const EvenOdd& f, const double* u, int count, double* product) {
    constexpr int evens = degree / 2 + 1, odds = (degree + 1) / 2;
    for (int k = 0; k < count; ++k) {
        double e = f.even[evens - 1];
        for (int m = evens - 2; m >= 0; --m) e = e * u[k] + f.even[m];
        if constexpr (odds == 0) {
            product[k] *= e * e;
        } else {
            double o = f.odd[odds - 1];
            for (int m = odds - 2; m >= 0; --m) o = o * u[k] + f.odd[m];
            product[k] *= e * e + u[k] * (o * o);
        }
    }
}

QUELVANE_INLINE_IN_CLONES void multiply_norms(const EvenOdd& f, const double* u, int count, double* product) {
    switch (f.degree) {
        case 0: return multiply_norms_of<0>(f, u, count, product);
        case 1: return multiply_norms_of<1>(f, u, count, product);
        case 2: return multiply_norms_of<2>(f, u, count, product);
        case 3: return multiply_norms_of<3>(f, u, count, product);
        case 4: return multiply_norms_of<4>(f, u, count, product);
        case 5: return multiply_norms_of<5>(f, u, count, product);
        default: return multiply_norms_of<6>(f, u, count, product);
    }
}

}  // namespace quelvane
