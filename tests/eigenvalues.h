// The eigenvalues of a real square matrix, as the state equations' natural
// frequencies: balanced, reduced to Hessenberg form and split by Francis's
// double-shift QR, in long double; and its inverse.
#pragma once

#include <complex>
#include <vector>

namespace test {

using LongMatrix = std::vector<std::vector<long double>>;

std::vector<std::complex<long double>> eigenvalues(LongMatrix a);

// By Gauss-Jordan with partial pivoting; throws for a singular matrix.
LongMatrix inverse_of(LongMatrix a);

}  // namespace test
