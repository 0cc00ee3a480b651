#include "report/families.h"

#include "report/quantity.h"

namespace quelvane {

namespace {

void add_number(std::string& out, double value) {
    char digits[48];
    out.append(digits, decimal_text(value, 6, digits));
}

}  // namespace

std::string families_table(const Result& r) {
    // A pass band places each family's cutoff.
    const bool placed = r.limits.passband.given;
    std::string out = placed ? "family,ripple_db,order,cutoff_hz,attenuation_db,peak_group_delay_s"
                             : "family,ripple_db,order,attenuation_db,peak_group_delay_s";
    out += ",overshoot_percent,settling_time_s\n";
    for (const FamilyRow& row : r.families) {
        out += entry_of(row.family.name).key;
        out += ',';
        add_number(out, row.family.ripple_db);
        out += ',';
        if (row.order != 0) out += std::to_string(row.order);
        out += ',';
        if (placed) {
            add_number(out, row.cutoff_hz);
            out += ',';
        }
        add_number(out, row.attenuation_db);
        out += ',';
        add_number(out, row.peak_delay_s);
        // A response that never settles has neither figure.
        out += ',';
        if (row.settles) add_number(out, row.step.overshoot_percent);
        out += ',';
        if (row.settles) add_number(out, row.step.settling_time_s);
        out += '\n';
    }
    return out;
}

}  // namespace quelvane
