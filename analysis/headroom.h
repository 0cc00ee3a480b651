// How large a signal the filter passes unclipped: the largest gain from its
// input to each section's output, where an op-amp's output swings.
#pragma once

#include "filter/design.h"

namespace quelvane {

struct Peak {
    double gain_db = 0;
    double hz = 0;  // the lowest frequency of it (an equal-ripple output has several)
};

// Each section's greatest gain over low_hz to high_hz: its true maximum,
// found between the points of a fine scan, and the lowest frequency whose
// gain is within 0.0002 dB of it.
void section_peaks(const Design& design, double low_hz, double high_hz, Peak out[most_sections]);

}  // namespace quelvane
