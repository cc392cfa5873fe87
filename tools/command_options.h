// The companions' command lines, read by the C library's getopt_long: short options
// with their value joined or apart (-oFILE, -o FILE), long ones with = or apart
// (--output=FILE, --output FILE), options before or after the operands, and -- to end
// the options.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace options {

struct OptionSpec {
    int id;                // what the caller knows the option by
    char shortName;        // 0 for none
    const char* longName;  // nullptr for none
    bool takesValue;
};

struct FoundOption {
    int id;
    std::string value;  // empty for an option without one
};

enum class Trouble { None, Unknown, MissingValue };

struct CommandLine {
    std::vector<FoundOption> found;  // in the order given
    std::vector<std::string> operands;
    Trouble trouble = Trouble::None;
    std::string word;  // the option in trouble, as written ("-x", "--loud", "--json=1")
};

// Reads `args` (without the program's name) against `specs`. Stops at the first option
// in trouble. getopt_long's state is reset each time, so it can be called again and again.
CommandLine ReadCommandLine(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);

// What a command says when its one operand is missing or given more than once.
struct OperandWords {
    const char* none;
    const char* many;
};

// Hands each option `line` found to `take`, in the order given, then puts the one operand
// in `operand`. The first complaint, `take`'s or the operand's; empty when all is good.
std::string TakeOptionsAndOperand(const CommandLine& line, const std::function<std::string(const FoundOption&)>& take,
                                  const OperandWords& words, std::optional<std::string>& operand);

}  // namespace options
