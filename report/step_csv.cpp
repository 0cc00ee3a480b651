#include "report/step_csv.h"

#include "report/quantity.h"

namespace quelvane {

namespace {

// Eight significant digits, as the response's.
void add_number(std::string& out, double value) {
    char digits[48];
    out.append(digits, decimal_text(value, 8, digits));
}

}  // namespace

std::string step_csv(const Result& r) {
    std::string out = "time_s,output\n";
    out.reserve(r.step.points.size() * 32 + out.size());
    for (const StepPoint& p : r.step.points) {
        add_number(out, p.t);
        out += ',';
        add_number(out, p.value);
        out += '\n';
    }
    return out;
}

}  // namespace quelvane
