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

}  // namespace test
