#include "parts/compensate.h"

#include <cmath>

#include "parts/compensate_solve.h"

namespace quelvane {

namespace {

using compensating::Attempt;
using compensating::attempted;

constexpr double precision = 1.01;

OpAmp with_gbw(OpAmp opamp, double gbw_hz) {
    opamp.gbw_hz = gbw_hz;
    return opamp;
}

// Between the GBW given, which fails, and the unlimited one, halved on a
// logarithmic scale (some sixteen tries): compensation needs less of the
// op-amp the faster it is. Each try starts from the parts of the nearest
// one that worked.
std::optional<double> lowest_gbw(const Design& exact, const OpAmp& opamp) {
    Attempt above = attempted(exact, with_gbw(opamp, unlimited_gbw_hz));
    if (above.failed_section != 0) return std::nullopt;
    double low = opamp.gbw_hz, high = unlimited_gbw_hz;
    while (high > low * precision) {
        const double middle = std::sqrt(low * high);
        const Attempt a = attempted(exact, with_gbw(opamp, middle), &above.design);
        if (a.failed_section == 0) {
            high = middle, above = a;
        } else {
            low = middle;
        }
    }
    return high;
}

}  // namespace

Compensated compensated(const Design& exact, const OpAmp& opamp) {
    Compensated out;
    const Attempt a = attempted(exact, opamp);
    out.failed_section = a.failed_section;
    if (out.compensated()) {
        out.design = a.design;
        return out;
    }
    out.design = exact;
    out.design.opamp = opamp;
    out.lowest_gbw_hz = lowest_gbw(exact, opamp);
    return out;
}

}  // namespace quelvane
