#include "command/command_line.h"
#include "dialogue/dialogue.h"

// Without arguments the dialogue; with them, the command line.
int main(int argc, char** argv) {
    return argc > 1 ? quelvane::command_line(argc, argv) : quelvane::run_dialogue();
}
