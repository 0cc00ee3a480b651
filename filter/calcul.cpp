#include "filter/calcul.h"

#include <cmath>

namespace quelvane {

namespace {

constexpr float step = 1000.0f;

// Prefix letters for exponents -4..4, in steps of 1000.
constexpr char letters[] = {'p', 'n', 'u', 'm', ' ', 'K', 'M', 'G', 'T'};
constexpr int lowest = -4;

char letter(int m) {
    const int index = m - lowest;
    if (index < 0 || index >= static_cast<int>(sizeof letters)) return ' ';
    return letters[index];
}

}  // namespace

Scaled calcul(float tm) {
    // Neither loop would end for these: 0 stays 0, infinity stays infinite.
    if (tm == 0.0f || !std::isfinite(tm)) return {tm, ' '};
    const bool negative = tm < 0.0f;
    float v = std::fabs(tm);
    int m = 0;
    // Each step is rounded to single precision, so the mantissa is that of
    // the successive steps, not of one scaling by a power of ten.
    while (v >= step) {
        v = v / step;
        ++m;
    }
    while (v < 1.0f) {
        v = v * step;
        --m;
    }
    return {negative ? -v : v, letter(m)};
}

}  // namespace quelvane
