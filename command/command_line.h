#pragma once

namespace quelvane {

// A design from the command line, in the format it asks for; or the usage,
// the version, or why the command line is refused. Returns the exit status:
// 0, 1 when output fails (and why, on standard error), 2 for a refused
// command line.
int command_line(int argc, char** argv);

}  // namespace quelvane
