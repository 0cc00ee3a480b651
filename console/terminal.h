// The console the program runs in: its encoding, chosen once at start, and
// the final keystroke.
#pragma once

namespace quelvane::console {

// Chooses how text becomes bytes, from the locale and the environment.
void start();

// Waits for one key on the controlling terminal; returns at once without one.
void wait_for_key();

}  // namespace quelvane::console
