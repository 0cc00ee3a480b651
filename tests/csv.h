// A CSV the program writes, read back.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace test {

// Every line of a CSV but its header, as numbers.
inline std::vector<std::vector<double>> csv_rows(const std::string& csv) {
    std::vector<std::vector<double>> rows;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::vector<double>& v = rows.emplace_back();
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) v.push_back(std::stod(cell));
    }
    return rows;
}

}  // namespace test
