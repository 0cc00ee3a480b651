/*
 * Turns a design into the polynomials the evaluations take: the plain cascade for an ideal op-amp,
 * otherwise each section's own transfer function, with its chain matrix too where the sections
 * load each other.
 */
#include "tolerances/build.h"

namespace quelvane {

Build build_of(const Design& design) {
    Build b;
    b.design = design;
    if (design.opamp.ideal()) {
        b.cascade = cascade_of(design);
        return b;
    }
    Cascade& c = b.cascade;
    c.count = design.count;
    c.lowpass = design.kind == Kind::lowpass;
    c.scale_hz = design.count > 0 ? design.sections[0].scale_hz : design.cutoff_hz;
    b.loaded = loads(design.opamp);
    const OpAmpModel opamp = model_of(design.opamp);
    if (b.loaded) b.chains.emplace();
    for (int i = 0; i < c.count; ++i) {
        const Section& s = design.sections[i];
        c.orders[i] = s.order;
        if (!b.loaded) {
            c.sections[i] = transfer_function(s, opamp);
            continue;
        }
        const ChainMatrix& m = (*b.chains)[static_cast<std::size_t>(i)] = chain_matrix(s, opamp);
        // With its output open a section passes divisor / a.
        c.sections[i] = {m.divisor, m.a};
    }
    return b;
}

}  // namespace quelvane
