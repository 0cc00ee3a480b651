#include "report/step_csv.h"

#include "report/quantity.h"

namespace quelvane {

namespace {

// Eight significant digits: far more than the filter's own precision.
constexpr int csv_digits = 8;

}  // namespace

std::string step_csv(const Result& r) {
    std::string out = "time_s,output\n";
    out.reserve(r.step.points.size() * 32 + out.size());
    for (const StepPoint& p : r.step.points) {
        append_decimal(out, p.t, csv_digits);
        out += ',';
        append_decimal(out, p.value, csv_digits);
        out += '\n';
    }
    return out;
}

}  // namespace quelvane
