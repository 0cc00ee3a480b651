/*
 * Runs ngspice as a child process on a netlist written to the temporary directory and reads back
 * what it prints or writes. The file names carry the process id, so test processes can run side by
 * side, but two calls of the same function within one process must not overlap. simulate and
 * simulate_table report no error: a failed run shows as missing rows, so callers check the row
 * count.
 */
#include "ngspice.h"

#include "process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cmath>
#include <regex>
#include <sstream>

namespace test {

std::vector<Simulated> simulate(const std::string& netlist) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("quelvane-" + std::to_string(getpid()) + ".cir");
    // The temporary stream closes at the end of this statement, so the whole netlist is on disk
    // before ngspice opens it.
    std::ofstream(file) << netlist;
    std::vector<Simulated> points;
    if (std::FILE* pipe = popen(("ngspice -b " + file.string() + " 2>/dev/null").c_str(), "r")) {
        char line[512];
        // Matches an index and exactly three numbers, so headings and messages are passed over.
        // The index is not captured; frequency, decibels and phase are.
        static const std::regex row(R"(^\d+\s+([-+0-9.eE]+)\s+([-+0-9.eE]+)\s+([-+0-9.eE]+)\s*$)");
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            std::cmatch m;
            if (std::regex_search(line, m, row)) points.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3])});
        }
        pclose(pipe);
    }
    std::filesystem::remove(file);
    return points;
}

std::vector<std::vector<double>> simulate_table(const std::string& netlist) {
    const std::string stem = "quelvane-" + std::to_string(getpid()) + "-table";
    const std::filesystem::path file = std::filesystem::temp_directory_path() / (stem + ".cir");
    const std::filesystem::path data = std::filesystem::temp_directory_path() / (stem + ".data");
    std::ofstream(file) << std::regex_replace(netlist, std::regex("@DATA@"), data.string());
    // Clears a data file left under the same process id, which a failed run would otherwise hand
    // back as its own result.
    std::filesystem::remove(data);
    const int status = std::system(("ngspice -b " + file.string() + " >/dev/null 2>&1").c_str());
    (void)status;  // the data file tells
    std::vector<std::vector<double>> rows;
    std::ifstream in(data);
    for (std::string line; std::getline(in, line);) {
        std::vector<double> row;
        char* at = line.data();
        // strtod leaves end at its start when no number follows, which ends the row. A line that
        // starts with text gives an empty row and is dropped.
        for (char* end = nullptr;; at = end) {
            const double value = std::strtod(at, &end);
            if (end == at) break;
            row.push_back(value);
        }
        if (!row.empty()) rows.push_back(row);
    }
    std::filesystem::remove(file);
    std::filesystem::remove(data);
    return rows;
}

Batch run_batch(const std::string& netlist) {
    const std::string stem = "quelvane-" + std::to_string(getpid()) + "-batch";
    const std::filesystem::path file = std::filesystem::temp_directory_path() / (stem + ".cir");
    const std::filesystem::path out = std::filesystem::temp_directory_path() / (stem + ".out");
    std::ofstream(file) << netlist;
    const int status = std::system(("ngspice -b " + file.string() + " >" + out.string() + " 2>&1").c_str());
    std::ifstream in(out);
    // Exit codes run from 0 to 255, so -1 cannot be mistaken for one.
    Batch b{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
    std::filesystem::remove(file);
    std::filesystem::remove(out);
    return b;
}

std::string with_control(const std::string& netlist, const std::string& control) {
    std::string out;
    std::istringstream lines(netlist);
    // The old .end goes as well, because the control block has to come before it; a new one closes
    // the text.
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with(".noise") && !line.starts_with(".ac") && !line.starts_with(".print") && line != ".end")
            out += line + "\n";
    return out + ".control\nset wr_singlescale\n" + control + "\n.endc\n.end\n";
}

double simulated_db_at(const std::string& netlist, double hz) {
    std::ostringstream at;
    // Seventeen digits, so that ngspice solves at exactly the frequency asked for.
    at.precision(17);
    at << hz;
    const auto rows = simulate_table(with_control(netlist, "ac lin 1 " + at.str() + " " + at.str() + "\nwrdata @DATA@ vdb(out)"));
    // One frequency gives one row of two numbers. Anything else becomes NaN, which fails any
    // EXPECT_NEAR it reaches.
    return rows.size() == 1 && rows[0].size() == 2 ? rows[0][1] : std::nan("");
}

}  // namespace test
