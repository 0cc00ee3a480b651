#include "report/families.h"

#include "report/quantity.h"

namespace quelvane {

namespace {

// Six significant digits, as every figure of the comparison.
constexpr int table_digits = 6;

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
        append_decimal(out, row.family.ripple_db, table_digits);
        out += ',';
        if (row.order != 0) out += std::to_string(row.order);
        out += ',';
        if (placed) {
            append_decimal(out, row.cutoff_hz, table_digits);
            out += ',';
        }
        append_decimal(out, row.attenuation_db, table_digits);
        out += ',';
        append_decimal(out, row.peak_delay_s, table_digits);
        // A response that never settles has neither figure.
        out += ',';
        if (row.settles) append_decimal(out, row.step.overshoot_percent, table_digits);
        out += ',';
        if (row.settles) append_decimal(out, row.step.settling_time_s, table_digits);
        out += '\n';
    }
    return out;
}

}  // namespace quelvane
