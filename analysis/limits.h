// What a built filter must still do: the stop band and the pass band asked
// for, and the random builds' tolerance.
#pragma once

namespace quelvane {

struct Stopband {
    bool given = false;
    double hz = 0;
    double db = 0;  // the least attenuation there, below the pass-band gain
};

// The pass band asked for: attenuated at most db (from 0 dB, as the stop
// band is told) up to hz for a low-pass design, from hz up for a high-pass
// one.
struct Passband {
    bool given = false;
    double hz = 0;
    double db = 0;
};

// A design placed on its pass band's edge keeps it to within this, far
// below any figure shown.
constexpr double passband_slack_db = 1e-9;

struct Limits {
    Stopband stopband;
    double passband_db = -1;  // the most the random builds' pass band may move; negative for none
    Passband passband;

    bool any() const { return stopband.given || passband_db >= 0; }
};

}  // namespace quelvane
