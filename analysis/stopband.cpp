#include "analysis/stopband.h"

#include "analysis/model.h"

namespace quelvane {

double attenuation_db(const Design& design, double hz) { return -Model(design).response_at(hz, false).magnitude_db; }

}  // namespace quelvane
