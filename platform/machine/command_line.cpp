/*
 * Keeps copies of the program's arguments for lookup by number.
 */
#include <string>
#include <vector>

#include "platform/machine/service_state.h"
#include "platform/services.h"

namespace services {

namespace {
std::vector<std::string> arguments;
}  // namespace

void ResetCommandLine() { arguments.clear(); }

void SetCommandLine(int argc, const char* const* argv) {
    arguments.clear();
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
}

std::string CommandArgument(int n) {
    // Numbers start at 1 because argv[0] is not stored; with two arguments, 0 and 3 both give an
    // empty string.
    if (n < 1 || static_cast<std::size_t>(n) > arguments.size()) return {};
    return arguments[n - 1];
}

}  // namespace services
