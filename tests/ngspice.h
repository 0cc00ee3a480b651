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

// The netlist without its own analyses (.ac, .noise and .print), with the
// control block given.
std::string with_control(const std::string& netlist, const std::string& control);

// The netlist run as a user runs it, `ngspice -b`: its exit status and
// everything it writes.
struct Batch {
    int status;
    std::string output;
};
Batch run_batch(const std::string& netlist);

// vdb(out) of the netlist at one frequency.
double simulated_db_at(const std::string& netlist, double hz);

}  // namespace test
