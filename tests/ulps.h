// Errors in ulps against long double references (x87's 64-bit significands:
// 11 bits beyond a double, so a reference's own error is about 1/2000 ulp),
// and the sweeps of arguments they are taken over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// |got - truth| in ulps of a double at truth (2^-1074 below the normal
// range); 0 for NaN against NaN, and for infinity where truth rounds to it;
// infinity for any other mismatch of NaN or infinity.
double ulps(double got, long double truth);

// count arguments from a seeded generator: evenly distributed in [low, high];
// or with |x| in [low, high) evenly distributed in its logarithm (every
// exponent as likely, the significand's bits at random), each sign as likely
// if signed.
std::vector<double> evenly(double low, double high, int count, std::uint64_t seed = 1);
std::vector<double> logarithmically(double low, double high, int count, bool signed_too, std::uint64_t seed = 1);

// The worst error over a sweep, and where.
struct Worst {
    double error = 0;
    double x = 0, y = 0;  // y for functions of two arguments
    double got = 0;
    long double truth = 0;
    std::string where() const;
};

template <class Ours, class Truth>
Worst worst_of(const std::vector<double>& xs, Ours ours, Truth truth) {
    Worst worst;
    for (const double x : xs) {
        const double got = ours(x);
        const long double expected = truth(static_cast<long double>(x));
        const double error = ulps(got, expected);
        if (!(error <= worst.error)) worst = {error, x, 0, got, expected};
    }
    return worst;
}

}  // namespace test
