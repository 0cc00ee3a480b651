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
    for (int i = 0; i < c.count; ++i) {
        const ChainMatrix m = chain_matrix(design.sections[i], design.opamp);
        c.sections[i] = {m.divisor, m.a};
        c.orders[i] = design.sections[i].order;
        if (b.loaded) b.chains[i] = m;
    }
    return b;
}

}  // namespace quelvane
