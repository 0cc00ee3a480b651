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

// The rows of numbers that the netlist's wrdata commands write to the file
// named @DATA@ in it (with wr_singlescale: the scale, then each vector).
std::vector<std::vector<double>> simulate_table(const std::string& netlist);

}  // namespace test
