/*
 * Runs one dialogue; exits 0 after the report, 1 if input ends early or output fails.
 */
#include "dialogue/dialogue.h"

int main() { return quelvane::run_dialogue(); }
