#include "report/families.h"

#include "analysis/cutoff.h"
#include "analysis/stopband.h"
#include "report/names.h"
#include "report/quantity.h"

namespace quelvane {

namespace {

void add_number(std::string& out, double value) {
    char digits[48];
    out.append(digits, decimal_text(value, 6, digits));
}

}  // namespace

std::string families_table(const Requirements& asked, const Stopband& stopband) {
    std::string out = "family,ripple_db,order,attenuation_db,peak_group_delay_s\n";
    for (Family family : families) {
        Requirements s = asked;
        s.family = family;
        const OrderFound found = order_for_stopband(s, stopband.hz, stopband.db);
        s.n = found.order != 0 ? found.order : 10;
        const Design design = synthesized(placed(s));
        out += family_key(family);
        out += ',';
        add_number(out, ripple_db(family));
        out += ',';
        if (found.order != 0) out += std::to_string(found.order);
        out += ',';
        add_number(out, attenuation_db(design, stopband.hz));
        out += ',';
        add_number(out, peak_group_delay(design));
        out += '\n';
    }
    return out;
}

}  // namespace quelvane
