#pragma once

namespace quelvane {

// Scales tm into a mantissa 1 <= |tm| < 1000 and sets u to its prefix letter
// (p n u m, space, K M G T). Zero, infinities and NaN are left as they are
// with a space; a negative value is scaled by its magnitude.
void calcul();

}  // namespace quelvane
