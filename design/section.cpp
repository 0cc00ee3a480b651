#include "design/section.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <numbers>

namespace quelvane {

namespace {

constexpr double two_pi = 2 * std::numbers::pi;

// Admittances scaled so that they come near one: a low-pass section's by its
// resistor, a high-pass section's by the impedance of its capacitor at the
// scale frequency. Scaling every admittance alike leaves H unchanged.
Polynomial series_admittance(const Section& s) { return s.kind == Kind::lowpass ? constant(1) : monomial(1); }

Polynomial element_admittance(const Section& s, int i) {
    const double w = two_pi * s.scale_hz;
    return s.kind == Kind::lowpass ? monomial(w * s.series * s.element[i]) : constant(1 / (w * s.series * s.element[i]));
}

// Node equations solved for the output; the follower's gain K is w / (x + w)
// (w the scaled gain-bandwidth), or one when w is 0. Two poles: series Y1,
// Y2, feedback Y3, shunt Y4.
TransferFunction two_pole(const Section& s, double w) {
    const Polynomial y = series_admittance(s), y3 = element_admittance(s, 0), y4 = element_admittance(s, 1);
    const Polynomial ideal = y * y + y * y4 + y * y4 + y3 * y4;
    if (w == 0) return {y * y, ideal};
    const Polynomial x_plus_w = Polynomial{{w, 1}, 1};
    return {constant(w) * y * y, x_plus_w * ideal + monomial(1) * y * y3};
}

// Three poles: series Y1, Y2, Y3; shunt Y4 at the first junction, feedback
// Y5, shunt Y6 at the amplifier input.
TransferFunction three_pole(const Section& s, double w) {
    const Polynomial y = series_admittance(s);
    const Polynomial y4 = element_admittance(s, 0), y5 = element_admittance(s, 1), y6 = element_admittance(s, 2);
    const Polynomial input = y + y + y4;
    const Polynomial inner = (y + y6) * (y + y + y5);
    if (w == 0) return {y * y * y, (inner - y * (y + y5)) * input - (y + y6) * y * y};
    const Polynomial x_plus_w = Polynomial{{w, 1}, 1};
    const Polynomial around = x_plus_w * (inner - y * y) - constant(w) * y * y5;
    return {constant(w) * y * y * y, around * input - x_plus_w * (y + y6) * y * y};
}

double ratio_distance(double a, double b) { return std::abs(std::log(a / b)); }

bool within_one_percent(double value, double ideal) { return std::abs(value / ideal - 1) <= 0.01; }

// Smallest first; a handful of roots.
void sort_by_magnitude(Complex* roots, int count) {
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && std::abs(roots[j]) < std::abs(roots[j - 1]); --j) std::swap(roots[j], roots[j - 1]);
}

}  // namespace

TransferFunction transfer_function(const Section& section, double gbw_hz) {
    const double w = gbw_hz / section.scale_hz;
    return section.order == 3 ? three_pole(section, w) : two_pole(section, w);
}

Figures figures_of(const Section& section, double gbw_hz, const Figures* reference) {
    Complex roots[Polynomial::most];
    const int count = roots_of(transfer_function(section, gbw_hz).denominator, roots);
    // The op-amp's own pole is the far one.
    sort_by_magnitude(roots, count);
    const int kept = std::min(count, section.order);
    int real = -1;  // the three-pole section's real pole among the kept
    if (kept == 3) {
        for (int i = 0; i < 3; ++i)
            if (roots[i].imag() == 0.0 && (roots[(i + 1) % 3].imag() != 0.0 || roots[(i + 2) % 3].imag() != 0.0)) real = i;
        if (real < 0) {
            // Three real poles: the real pole is the one nearest to the reference's.
            real = 0;
            if (reference != nullptr)
                for (int i = 1; i < 3; ++i)
                    if (ratio_distance(std::abs(roots[i]) * section.scale_hz, reference->pole_hz) <
                        ratio_distance(std::abs(roots[real]) * section.scale_hz, reference->pole_hz))
                        real = i;
        }
    }
    Complex pair[2];
    int paired = 0;
    for (int i = 0; i < kept && paired < 2; ++i)
        if (i != real) pair[paired++] = roots[i];
    Figures f;
    if (real >= 0) f.pole_hz = std::abs(roots[real]) * section.scale_hz;
    if (paired == 2) {
        const double w0 = std::sqrt(std::abs(pair[0] * pair[1]));
        f.f0_hz = w0 * section.scale_hz;
        f.q = w0 / -(pair[0] + pair[1]).real();
    }
    return f;
}

double required_gbw(const Section& section) {
    const Figures ideal = figures_of(section);
    const auto enough = [&](double gbw) {
        const Figures f = figures_of(section, gbw, &ideal);
        return within_one_percent(f.f0_hz, ideal.f0_hz) && within_one_percent(f.q, ideal.q) &&
               (section.order == 2 || within_one_percent(f.pole_hz, ideal.pole_hz));
    };
    // The figures come nearer the ideal as the GBW grows: bracket the
    // threshold by decades, then halve the bracket on a logarithmic scale.
    const double start = std::max(ideal.f0_hz, ideal.pole_hz);
    double high = 100 * start;
    for (int i = 0; i < 30 && !enough(high); ++i) high *= 10;
    double low = high / 10;
    for (int i = 0; i < 30 && enough(low); ++i) {
        high = low;
        low /= 10;
    }
    while (high / low > 1 + 1e-6) {
        const double middle = std::sqrt(low * high);
        (enough(middle) ? high : low) = middle;
    }
    return high;
}

}  // namespace quelvane
