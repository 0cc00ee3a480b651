// ngspice in batch mode, as a user runs a netlist.
#pragma once

#include <string>
#include <vector>

namespace test {

bool have_ngspice();

// A point of the printed AC table: frequency, vdb(out), vp(out) in radians.
struct Simulated {
    double hz, db, radians;
};

std::vector<Simulated> simulate(const std::string& netlist);

}  // namespace test

// Skipped where ngspice is missing, with a word on where to get it; in CI it must be there.
#define REQUIRE_NGSPICE()                                                 \
    if (!test::have_ngspice()) {                                          \
        if (std::getenv("CI") != nullptr) FAIL() << "ngspice is missing"; \
        GTEST_SKIP() << "no ngspice (Debian package ngspice)";            \
    }
