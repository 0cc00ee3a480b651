#include "result/result.h"

#include <cmath>

#include "parts/choose.h"
#include "analysis/stopband.h"

namespace quelvane {

Result result_of(const Requirements& asked, Choice choice, const Limits& limits, Depth depth) {
    Result r;
    r.asked = asked;
    r.choice = choice;
    r.limits = limits;
    r.exact = synthesized(asked);
    // Beyond single precision there is nothing to build; the caller refuses it.
    if (!within_single_precision(r.exact)) return r;
    if (choice.chosen()) {
        const ChosenParts chosen = choose_parts(r.exact, choice.capacitors, choice.resistors);
        r.unbuilt_section = chosen.failed_section;
        r.built = chosen.built;
        if (!chosen.chosen()) return r;
    } else {
        r.built = choice.exact() ? r.exact : rounded_to(r.exact, choice.series);
    }
    if (!within_single_precision(r)) return r;
    r.analysis = analysed(r.built, choice.exact() ? nullptr : &r.exact, depth);
    if (limits.stopband.given) r.stopband_reached_db = attenuation_db(r.built, limits.stopband.hz);
    return r;
}

bool within_single_precision(const Result& result) {
    return within_single_precision(result.exact) && within_single_precision(result.built);
}

bool within_single_precision(const Design& d) {
    Part parts[20];
    const int count = parts_of(d, parts);
    for (int i = 0; i < count; ++i)
        if (!std::isnormal(static_cast<float>(parts[i].value))) return false;
    return true;
}

}  // namespace quelvane
