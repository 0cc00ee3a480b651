#include "filter/design.h"

namespace quelvane {

Design synthesized(const Requirements& asked, const Elements& elements) {
    Design d;
    d.family = asked.family;
    d.kind = asked.kind;
    d.order = asked.n;
    d.cutoff_hz = asked.cutoff_hz();
    const bool low = asked.kind == Kind::lowpass;
    const char series_letter = low ? 'R' : 'C', element_letter = low ? 'C' : 'R';
    int next = 1;
    while (next <= asked.n && d.count < most_sections) {
        Section& s = d.sections[d.count++];
        s.kind = asked.kind;
        s.order = d.count == 1 && asked.n % 2 == 1 ? 3 : 2;
        s.scale_hz = asked.fc;
        for (int i = 0; i < s.order; ++i) {
            s.series[i] = {series_letter, next + i, Role::series, asked.equal};
            // The three-pole section's feedback part is its middle one.
            const bool feedback = s.order == 3 ? i == 1 : i == 0;
            s.element[i] = {element_letter, next + i, feedback ? Role::feedback : Role::shunt, elements.c[next + i]};
        }
        next += s.order;
    }
    return d;
}

Design synthesized(const Requirements& asked) { return synthesized(asked, element_values(asked)); }

int parts_of(const Design& design, Part parts[20]) {
    int count = 0;
    for (int i = 0; i < design.count; ++i) count += parts_of(design.sections[i], parts + count);
    return count;
}

const Part& element(const Design& design, int i) {
    for (int s = 0; s < design.count; ++s) {
        const Section& section = design.sections[s];
        if (i <= section.element[section.order - 1].number) return section.element[i - section.element[0].number];
    }
    return design.sections[0].element[0];
}

Part& element(Design& design, int i) { return const_cast<Part&>(element(static_cast<const Design&>(design), i)); }

}  // namespace quelvane
