// What a built filter must still do: the stop band asked for and the pass
// band's tolerance.
#pragma once

namespace quelvane {

struct Stopband {
    bool given = false;
    double hz = 0;
    double db = 0;  // the least attenuation there, below the pass-band gain
};

struct Limits {
    Stopband stopband;
    double passband_db = -1;  // the most the pass band may move; negative for none

    bool any() const { return stopband.given || passband_db >= 0; }
};

}  // namespace quelvane
