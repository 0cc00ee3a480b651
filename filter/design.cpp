/*
 * Turns requirements into a filter design and reads its parts back by position or number. Each
 * synthesized overload brings its element values to the one assembler, which splits the order into
 * sections and numbers their parts consecutively. The lookup of a computed part relies on that
 * numbering.
 */
#include "filter/design.h"

#include <cmath>

namespace quelvane {

namespace {

// The design of the requirements with its element values c[1..n].
template <typename Values>
Design assembled(const Requirements& asked, const Values& c) {
    Design d;
    d.family = asked.family;
    d.kind = asked.kind;
    d.order = asked.n;
    d.cutoff_hz = asked.cutoff_hz();
    const bool low = asked.kind == Kind::lowpass;
    const char series_letter = low ? 'R' : 'C', computed_letter = low ? 'C' : 'R';
    int next = 1;
    while (next <= asked.n && d.count < most_sections) {
        Section& s = d.sections[d.count++];
        s.kind = asked.kind;
        // The count is already incremented, so 1 means the first section. An odd order puts its
        // three poles there: order 5 gives parts 1 to 3, then 4 and 5.
        s.order = d.count == 1 && asked.n % 2 == 1 ? 3 : 2;
        s.scale_hz = asked.fc;
        for (int i = 0; i < s.order; ++i) {
            s.series[i] = {series_letter, next + i, Role::series, asked.equal};
            // The three-pole section's feedback part is its middle one.
            const bool feedback = s.order == 3 ? i == 1 : i == 0;
            s.computed[i] = {computed_letter, next + i, feedback ? Role::feedback : Role::shunt, c[next + i]};
        }
        next += s.order;
    }
    return d;
}

}  // namespace

Design synthesized(const Requirements& asked, const Elements& elements) { return assembled(asked, elements.c); }

Design synthesized(const Requirements& asked, const NormalizedRow& row) {
    double c[most_prototype_order + 1] = {};
    for (int i = 1; i <= asked.n; ++i) c[i] = scaled_element(row.c[i], asked.kind, asked.fc, asked.equal);
    return assembled(asked, c);
}

// The table route passes through single-precision elements, while the pole route stays in double
// until the parts.
std::optional<Design> synthesized(const Requirements& asked) {
    if (synthesis_of(asked) == Synthesis::table) return synthesized(asked, element_values(asked));
    if (const std::optional<NormalizedRow> row = normalized_row(asked)) return synthesized(asked, *row);
    return std::nullopt;
}

bool within_single_precision(const Design& d) {
    Part parts[4 * most_sections];
    const int count = parts_of(d, parts);
    // The cast comes first because 1e-40 is normal as a double but subnormal as a float.
    for (int i = 0; i < count; ++i)
        if (!std::isnormal(static_cast<float>(parts[i].value))) return false;
    return true;
}

int parts_of(const Design& design, Part parts[4 * most_sections]) {
    int count = 0;
    for (int i = 0; i < design.count; ++i) count += parts_of(design.sections[i], parts + count);
    return count;
}

const Part& computed_part(const Design& design, int i) {
    for (int s = 0; s < design.count; ++s) {
        const Section& section = design.sections[s];
        // Section numbers ascend, so the first section whose last number reaches i holds it. In
        // order 5, i = 4 passes the section ending at 3 and gives computed[4 - 4] of the next.
        if (i <= section.computed[section.order - 1].number) return section.computed[i - section.computed[0].number];
    }
    return design.sections[0].computed[0];
}

Part& computed_part(Design& design, int i) {
    // Casting const away is sound here, as the part found belongs to the caller's non-const
    // design.
    return const_cast<Part&>(computed_part(static_cast<const Design&>(design), i));
}

}  // namespace quelvane
