/*
 * Lays the exit-code table out as usage text, padding each code with spaces so that the meanings
 * start in one column.
 */
#include "tools/exit_codes.h"

namespace exporter {

std::string ExitCodeText(const std::vector<ExitCodeRow>& table) {
    std::string text = "Exit codes:\n";
    for (const ExitCodeRow& row : table) {
        const std::string code = row.code;
        text += "  " + code + std::string(code.size() < 9 ? 9 - code.size() : 1, ' ') + row.meaning + "\n";
    }
    return text;
}

}  // namespace exporter
