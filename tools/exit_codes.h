// The companions' exit codes, each with what it means: the one table that the usage
// text is made from and that the README and the man pages are checked against.
#pragma once

#include <string>
#include <vector>

namespace exporter {

struct ExitCodeRow {
    std::string code;  // "0", or "128 + N"
    const char* meaning;
    std::vector<const char*> keyWords;  // what every description of the code says
};

// "Exit codes:" and one line for each row, for a usage text.
std::string ExitCodeText(const std::vector<ExitCodeRow>& table);

}  // namespace exporter
