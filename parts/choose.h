// Parts a buyer can order that keep the exact design's response: the
// capacitors from one series, the resistors from another.
//
// With both series, each section tries capacitors five series steps each
// way around the exact ones (low-pass: around its element values;
// high-pass: around the equal series capacitor, each place on its own),
// solves its resistors for the section's exact denominator (two poles in
// closed form, three by a one-dimensional search) and tries the series
// values on either side of each solved one (two each side for a low-pass
// two-pole section). The combinations least off in f0, Q and pole to first
// order are measured over the pass band; each section keeps its best two
// dozen, and the sections are then chosen together (each in turn re-picked
// with the others held, until nothing improves), so that their errors
// cancel. With one series, the parts of its kind are the nearest values, or
// the nearest neighbours that leave a solution, and the other kind is
// solved exactly (in double precision: rounded to single, a high-Q
// section's response would move by more than a micro-decibel), so the
// response stays the exact one.
//
// The op-amp: with the exact design's ideal, the candidates' closed forms
// are measured, and of the choices within 0.01 dB of the best the one whose
// pass band needs the least GBW (gbw_for_passband) is taken: parts that
// cancel each other's errors as well may need far more of an op-amp. Where
// that one still needs more than twice what the exact parts need, the
// allowance widens as far as the goal the parts are held to (0.1 dB, 0.5 dB
// with E24 or E48 resistors, 1 dB with E6 capacitors). With a real op-amp
// every candidate is measured with it (each section driven from an ideal
// source, and each junction's loading from the ports of the candidates on
// either side), and the sections are chosen together again with what the
// whole circuit adds beyond that, until the choice stays. Around parts
// compensated for the op-amp, the bounds and the candidates are theirs (each
// candidate's solved parts solved again for what the op-amp does to it), the
// target the exact design's response.
//
// Every part stays within a factor of three of the exact design's part at
// its place (of the compensated part, around compensated parts); a section
// for which nothing does (or whose exact parts are not positive) is the
// failure. Deviations within 1e-9 dB of each other are a
// tie, which the smaller parts win (listed by reference: C1, C2, ... then
// R1, R2, ..., compared in order), and only arithmetic and square roots
// decide, so the same design gives the same parts on every machine.
#pragma once

#include "filter/design.h"
#include "parts/series.h"

namespace quelvane {

struct ChosenParts {
    // 1-based: the first section for which no combination within the
    // bounds exists; 0 when every section has its parts.
    int failed_section = 0;
    Design built;  // the exact design's references, roles and op-amp with the chosen values; the exact design on failure

    bool chosen() const { return failed_section == 0; }
};

// Capacitors from E6, E12 or E24 and resistors from E24 to E192, or one of
// them none (that kind solved exactly, for the exact denominators). With
// both none the exact design comes back unchanged. The built design has the
// exact design's op-amp. No exceptions; some milliseconds.
ChosenParts choose_parts(const Design& exact, Series capacitors, Series resistors);

// Around compensated (the exact design's parts compensated for an op-amp,
// which it carries): with one series the other kind is solved so that with
// the op-amp each section, and then the cascade, has the exact design's
// figures, as compensation solves them. On failure, built is compensated.
ChosenParts choose_parts(const Design& exact, const Design& compensated, Series capacitors, Series resistors);

}  // namespace quelvane
