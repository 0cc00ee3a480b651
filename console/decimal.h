// A decimal number gathered digit by digit, and the float nearest to it:
// the dialogue's answers and the command line's values are rounded alike.
#pragma once

namespace quelvane::console {

// 0.d1d2d3... times ten to the power of exponent. Enough digits are kept to
// round any decimal correctly to single precision; a nonzero digit beyond
// them only breaks ties, so it is kept as a flag.
struct Decimal {
    static constexpr int kept = 120;
    char digits[kept];
    int count = 0;  // 0 for the number zero
    bool more = false;
    long long exponent = 0;
    bool any_digit = false;

    void add(char digit, bool before_point);
    // Times ten to the power of e.
    void scale(long long e);
};

// Exponents far beyond any float stay far beyond it.
long long clamp_exponent(long long e);

// Correctly rounded: infinity above the largest float, 0 below the least.
float to_float(const Decimal& d);

}  // namespace quelvane::console
