// A CSV table that a command wrote (plain fields, no quoted commas), read back as one map from
// column name to text per row. For the tests of the command line and the lab; free functions.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace morvale::test {

using CsvRow = std::map<std::string, std::string>;

inline std::vector<CsvRow> ReadCsv(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    std::vector<std::string> header;
    std::stringstream names(line);
    for (std::string name; std::getline(names, name, ',');) {
        header.push_back(name);
    }
    std::vector<CsvRow> rows;
    while (std::getline(file, line)) {
        CsvRow row;
        std::stringstream fields(line);
        std::string field;
        for (const std::string& name : header) {
            field.clear();
            std::getline(fields, field, ',');
            row[name] = field;
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace morvale::test
