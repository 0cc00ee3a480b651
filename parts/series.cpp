/*
 * Rounds part values to the preferred values of a series, and numbers those values by whole steps
 * across all decades. Each table holds one decade as ascending three-digit integers, and the
 * rounding and stepping functions reach it through a single lookup whose empty result means that
 * no series applies. Results are built from a table entry and a power of ten by way of decimal
 * text, so rounding and stepping give the identical float for the same preferred value.
 */
#include "parts/series.h"

#include <charconv>
#include <cmath>

#include "numeric/elementary.h"

namespace quelvane {

namespace {

// As IEC 60063 lists them, its historical values included: E24 (and so E12
// and E6) has 2.7, 3.0, 3.3, 3.6, 3.9, 4.3, 4.7 and 8.2 where the tenth roots
// would round otherwise, E192 has 9.20 for 9.19.
constexpr short e6[] = {
    100, 150, 220, 330, 470, 680,
};
constexpr short e12[] = {
    100, 120, 150, 180, 220, 270, 330, 390, 470, 560, 680, 820,
};
constexpr short e24[] = {
    100, 110, 120, 130, 150, 160, 180, 200, 220, 240, 270, 300, 330, 360, 390, 430,
    470, 510, 560, 620, 680, 750, 820, 910,
};
// E48 does not contain E24: 120 and 270, for instance, are missing here, so a part already rounded
// to E24 can move again.
constexpr short e48[] = {
    100, 105, 110, 115, 121, 127, 133, 140, 147, 154, 162, 169, 178, 187, 196, 205,
    215, 226, 237, 249, 261, 274, 287, 301, 316, 332, 348, 365, 383, 402, 422, 442,
    464, 487, 511, 536, 562, 590, 619, 649, 681, 715, 750, 787, 825, 866, 909, 953,
};
constexpr short e96[] = {
    100, 102, 105, 107, 110, 113, 115, 118, 121, 124, 127, 130, 133, 137, 140, 143,
    147, 150, 154, 158, 162, 165, 169, 174, 178, 182, 187, 191, 196, 200, 205, 210,
    215, 221, 226, 232, 237, 243, 249, 255, 261, 267, 274, 280, 287, 294, 301, 309,
    316, 324, 332, 340, 348, 357, 365, 374, 383, 392, 402, 412, 422, 432, 442, 453,
    464, 475, 487, 499, 511, 523, 536, 549, 562, 576, 590, 604, 619, 634, 649, 665,
    681, 698, 715, 732, 750, 768, 787, 806, 825, 845, 866, 887, 909, 931, 953, 976,
};
constexpr short e192[] = {
    100, 101, 102, 104, 105, 106, 107, 109, 110, 111, 113, 114, 115, 117, 118, 120,
    121, 123, 124, 126, 127, 129, 130, 132, 133, 135, 137, 138, 140, 142, 143, 145,
    147, 149, 150, 152, 154, 156, 158, 160, 162, 164, 165, 167, 169, 172, 174, 176,
    178, 180, 182, 184, 187, 189, 191, 193, 196, 198, 200, 203, 205, 208, 210, 213,
    215, 218, 221, 223, 226, 229, 232, 234, 237, 240, 243, 246, 249, 252, 255, 258,
    261, 264, 267, 271, 274, 277, 280, 284, 287, 291, 294, 298, 301, 305, 309, 312,
    316, 320, 324, 328, 332, 336, 340, 344, 348, 352, 357, 361, 365, 370, 374, 379,
    383, 388, 392, 397, 402, 407, 412, 417, 422, 427, 432, 437, 442, 448, 453, 459,
    464, 470, 475, 481, 487, 493, 499, 505, 511, 517, 523, 530, 536, 542, 549, 556,
    562, 569, 576, 583, 590, 597, 604, 612, 619, 626, 634, 642, 649, 657, 665, 673,
    681, 690, 698, 706, 715, 723, 732, 741, 750, 759, 768, 777, 787, 796, 806, 816,
    825, 835, 845, 856, 866, 876, 887, 898, 909, 920, 931, 942, 953, 965, 976, 988,
};

// digits times ten to the power of exponent, correctly rounded.
float decimal(int digits, int exponent) {
    // Scaling by a binary power of ten could round twice; parsing text such as "470e-11" rounds
    // once, to the float nearest 4.7e-9.
    char text[32];
    char* end = std::to_chars(text, text + sizeof text, digits).ptr;
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, exponent).ptr;
    float value = 0;
    std::from_chars(text, end, value);
    return value;
}

}  // namespace

std::span<const short> series_values(Series series) {
    switch (series) {
        case Series::none: return {};
        case Series::e6: return e6;
        case Series::e12: return e12;
        case Series::e24: return e24;
        case Series::e48: return e48;
        case Series::e96: return e96;
        case Series::e192: return e192;
    }
    return {};
}

float nearest_in_series(float value, Series series) {
    const std::span<const short> values = series_values(series);
    // Zero would never scale up to 100 nor infinity down below 1000, so these must leave before
    // the loops; the negated test also catches NaN.
    if (values.empty() || !(value > 0) || !std::isfinite(value)) return value;
    // value = mantissa times ten to the exponent, 100 <= mantissa < 1000.
    double mantissa = value;
    int exponent = 0;
    while (mantissa >= 1000) mantissa /= 10, ++exponent;
    while (mantissa < 100) mantissa *= 10, --exponent;
    // Between two neighbours, the nearer on a logarithmic scale is the one on
    // the mantissa's side of their geometric mean. Past the last value the
    // next neighbour is the first of the next decade.
    std::size_t i = 0;
    while (i + 1 < values.size() && values[i + 1] <= mantissa) ++i;
    // With E6, 4000 gives mantissa 400 and exponent 1, between 330 and 470; 160000 is not below
    // 155100, so it becomes 4700. For 9000 the upper neighbour is 1000, and the result is 100 with
    // exponent 2.
    const double low = values[i], high = i + 1 < values.size() ? values[i + 1] : 1000;
    if (mantissa * mantissa < low * high) return decimal(values[i], exponent);
    return high == 1000 ? decimal(values[0], exponent + 1) : decimal(values[i + 1], exponent);
}

float series_step(Series series, int step) {
    const std::span<const short> values = series_values(series);
    if (values.empty()) return 0;
    const int n = static_cast<int>(values.size());
    // Division rounded down, so that the index stays within 0 to n - 1: in E6, step -1 is decade
    // -1, index 5, or 0.68. Step 0 is 1.0, hence the 2 taken off the exponent.
    const int decade = step >= 0 ? step / n : -((n - 1 - step) / n);
    return decimal(values[static_cast<std::size_t>(step - decade * n)], decade - 2);
}

// Needs a positive, finite value. In E24, 8.25 is first guessed as step 21 (7.5), then raised to
// 22 (8.2), since 9.1 is too large. Without a series the result is 0, which is also the step of
// 1.0.
int step_at_or_below(double value, Series series) {
    const int n = static_cast<int>(series_values(series).size());
    if (n == 0) return 0;
    // A first guess from the logarithm, then the stored values decide.
    int step = static_cast<int>(std::floor(math::log10(value) * n));
    while (series_step(series, step) > value) --step;
    while (series_step(series, step + 1) <= value) ++step;
    return step;
}

Design rounded_to(const Design& design, Series series) {
    Design rounded = design;
    for (int s = 0; s < rounded.count; ++s)
        for (int i = 0; i < rounded.sections[s].order; ++i) {
            Part& part = rounded.sections[s].computed[i];
            // Even with Series::none the value passes through float and loses its double
            // precision.
            part.value = nearest_in_series(static_cast<float>(part.value), series);
        }
    return rounded;
}

}  // namespace quelvane
