// The console the program runs in: its encoding, chosen once at start, and
// the final keystroke.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quelvane::console {

// Chooses how text becomes bytes, from the locale and the environment; asks
// a terminal on standard output how wide it draws, unless the user said.
void start();

// The same without asking the terminal anything: it is taken as narrow
// unless the user said otherwise.
void start_quietly();

// The standard streams carry the program's bytes as they are (on Windows,
// without line-end translation); start and start_quietly do this too.
void use_bytes_as_they_are();

// The command line's arguments after the program's name, in UTF-8: on
// Windows from the console's own wide characters, elsewhere decoded from
// the locale's character set.
std::vector<std::string> arguments(int argc, char** argv);

// ch in the bytes of the locale's character set (on Windows, of the console's
// code page as start chose it); nothing where that set has no such character.
std::optional<std::string> in_locale(char32_t ch);

// Waits for one key on the controlling terminal; returns at once without one.
void wait_for_key();

}  // namespace quelvane::console
