#include "ngspice.h"

#include "process.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace test {

std::vector<Simulated> simulate(const std::string& netlist) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("quelvane-" + std::to_string(getpid()) + ".cir");
    std::ofstream(file) << netlist;
    std::vector<Simulated> points;
    if (std::FILE* pipe = popen(("ngspice -b " + file.string() + " 2>/dev/null").c_str(), "r")) {
        char line[512];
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
    std::filesystem::remove(data);
    const int status = std::system(("ngspice -b " + file.string() + " >/dev/null 2>&1").c_str());
    (void)status;  // the data file tells
    std::vector<std::vector<double>> rows;
    std::ifstream in(data);
    for (std::string line; std::getline(in, line);) {
        std::vector<double> row;
        char* at = line.data();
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

}  // namespace test
