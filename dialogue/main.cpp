#include "dialogue/dialogue.h"

int main() { return quelvane::main(); }
