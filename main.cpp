#include "command/command_line.h"
#include "dialogue/dialogue.h"

#include <new>

#include "console/output.h"

// Without arguments the dialogue; with them, the command line. Many random
// builds take memory, and the machine may not have it: say so in a line.
int main(int argc, char** argv) {
    try {
        return argc > 1 ? quelvane::command_line(argc, argv) : quelvane::run_dialogue();
    } catch (const std::bad_alloc&) {
        quelvane::console::tell("quelvane: not enough memory\n");
        return 1;
    }
}
