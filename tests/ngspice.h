// ngspice in batch mode, as a user runs a netlist.
#pragma once

#include <string>
#include <vector>

namespace test {

// A point of the printed AC table: frequency, vdb(out), vp(out) in radians.
struct Simulated {
    double hz, db, radians;
};

std::vector<Simulated> simulate(const std::string& netlist);

}  // namespace test
