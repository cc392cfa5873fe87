/*
 * Plain standard streams serve as the console, with problems kept apart on stderr.
 */
#include <cstdio>
#include <iostream>

#include "platform/machine/backend.h"

namespace backend {

void ConsoleWrite(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void ReportProblem(const std::string& line) { std::fprintf(stderr, "tonquill: %s\n", line.c_str()); }

std::string ConsoleReadLine() {
    std::string line;
    // End of input returns the same empty string as a blank line.
    if (!std::getline(std::cin, line)) return {};
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace backend
