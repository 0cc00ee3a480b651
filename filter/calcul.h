#pragma once

namespace quelvane {

// A value as a mantissa 1 <= |tm| < 1000 and its prefix letter u (p n u m,
// space, K M G T).
struct Scaled {
    float tm = 0.0f;
    char u = ' ';
};

// Zero, infinities and NaN are left as they are with a space; a negative
// value is scaled by its magnitude.
Scaled calcul(float tm);

}  // namespace quelvane
