// CLI11, without the standard streams' start-up.
//
// CLI11 includes <iostream> for printing its own help and errors, which this
// program never asks it to do: the usage and every refusal go through the
// console. With libstdc++ before GCC 13, that include alone puts the streams'
// initializer into the program, and running it at every start touches about
// half a megabyte of the library: the dialogue, which needs none of it, would
// pay for it too. So here the streams are declared as <iostream> declares
// them, and left for a program that uses them to initialize.
#pragma once

#include <istream>
#include <ostream>

#if defined(__GLIBCXX__) && !defined(_GLIBCXX_IOSTREAM)
#define _GLIBCXX_IOSTREAM 1
namespace std {
extern istream cin;
extern ostream cout;
extern ostream cerr;
extern ostream clog;
}  // namespace std
#endif

#include <CLI/CLI.hpp>
