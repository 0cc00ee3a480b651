// The eigenvalues of a real square matrix, as the state equations' natural
// frequencies: balanced, reduced to Hessenberg form and split by Francis's
// double-shift QR, in long double.
#pragma once

#include <complex>
#include <vector>

namespace test {

using LongMatrix = std::vector<std::vector<long double>>;

std::vector<std::complex<long double>> eigenvalues(LongMatrix a);

}  // namespace test
