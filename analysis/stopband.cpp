#include "analysis/stopband.h"

#include "analysis/response.h"

namespace quelvane {

double attenuation_db(const Design& design, double hz) { return -response_at(cascade_of(design), hz, false).magnitude_db; }

}  // namespace quelvane
