/*
 * Looks the variable up at each call; set but empty, it counts as false, not unset.
 */
#include "console/setting.h"

#include <cstdlib>
#include <cstring>

namespace quelvane::console {

std::optional<bool> said_ambiguous_wide() {
    const char* setting = std::getenv("QUELVANE_AMBIWIDTH");
    if (setting == nullptr) return std::nullopt;
    return std::strcmp(setting, "2") == 0;
}

}  // namespace quelvane::console
