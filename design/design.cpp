/*
 * Copies the shared state into a Design, which later changes to that state leave alone, then cuts
 * its element list into consecutive sections of three or two poles. Stages reuse that cut for a
 * built design and, optionally, for the ideal one beside it.
 */
#include "design/design.h"

#include "design/state.h"

namespace quelvane {

Design current_design() {
    Design d;
    d.family = p;
    d.kind = k == 1 ? Kind::lowpass : Kind::highpass;
    d.order = n;
    d.cutoff_hz = fc;
    d.table_cutoff_hz = fc;
    d.equal = k == 1 ? r : cp;
    for (int i = 1; i <= n; ++i) d.c[i] = c[i];
    return d;
}

double ripple_db(int family) {
    constexpr double ripples[] = {0, 0, 0.25, 0.5, 1.0, 2.0};
    return family >= 0 && family < 6 ? ripples[family] : 0;
}

int sections_of(const Design& design, Section sections[most_sections]) {
    int count = 0;
    int next = 1;
    while (next <= design.order && count < most_sections) {
        Section& s = sections[count++];
        s.kind = design.kind;
        // count is already raised here, so 1 means the first section: order 5 splits into 3 and 2,
        // order 6 into 2, 2 and 2.
        s.order = count == 1 && design.order % 2 == 1 ? 3 : 2;
        s.first = next;
        s.series = design.equal;
        s.scale_hz = design.cutoff_hz;
        for (int i = 0; i < s.order; ++i) s.element[i] = design.c[next + i];
        next += s.order;
    }
    return count;
}

int stages_of(const Design& built, const Design* ideal, Stage stages[most_sections]) {
    Section sections[most_sections], ideal_sections[most_sections];
    const int count = sections_of(built, sections);
    // Sections are matched by index below, so ideal must have the same order as built.
    if (ideal != nullptr) sections_of(*ideal, ideal_sections);
    for (int i = 0; i < count; ++i) {
        stages[i] = Stage{};
        stages[i].built = sections[i];
        if (ideal == nullptr) continue;
        stages[i].compared = true;
        stages[i].ideal = ideal_sections[i];
        stages[i].reference = figures_of(ideal_sections[i]);
    }
    return count;
}

}  // namespace quelvane
