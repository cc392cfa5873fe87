/*
 * Sorts a command line into options and operands with getopt_long, driven by a table of
 * OptionSpec. ReadCommandLine comes first and stops at the first word it cannot place;
 * TakeOptionsAndOperand then hands each option to the caller's function and picks out the single
 * operand. It does not look at line.trouble, so the caller has to check that in between. getopt
 * keeps its state in globals, so two reads must not overlap.
 */
#include "tools/command_options.h"

#include <getopt.h>

namespace options {

namespace {

// Long options answer with a value past every char, so a short option's trouble
// (optopt below 256) and a long one's (0, or 256 and up) tell apart.
constexpr int FirstLongValue = 256;

// An option -o with a value and a plain -h give ":o:h"; a shortName of 0 marks an option with no
// short form.
std::string ShortOptions(const std::vector<OptionSpec>& specs) {
    std::string text = ":";  // a missing value answers ':', not '?'
    for (const OptionSpec& spec : specs) {
        if (spec.shortName == 0) continue;
        text += spec.shortName;
        if (spec.takesValue) text += ':';
    }
    return text;
}

std::vector<option> LongOptions(const std::vector<OptionSpec>& specs) {
    std::vector<option> table;
    // The value carries the index in specs, not in this table, which skips specs without a long
    // name: specs[2] answers 258.
    for (std::size_t i = 0; i < specs.size(); ++i)
        if (specs[i].longName != nullptr)
            table.push_back({specs[i].longName, specs[i].takesValue ? required_argument : no_argument, nullptr,
                             FirstLongValue + static_cast<int>(i)});
    table.push_back({nullptr, 0, nullptr, 0});
    return table;
}

// The word getopt_long had trouble with: a short option alone, or the whole long word.
std::string TroubleWord(char* const* argv) {
    if (optopt != 0 && optopt < FirstLongValue) return std::string("-") + static_cast<char>(optopt);
    // getopt_long has already stepped past the long word, so it lies one before optind.
    return argv[optind - 1];
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs) {
    // getopt wants writable char pointers and reorders them, so it works on copies; words must not
    // change while argv points into it.
    std::vector<std::string> words;
    words.reserve(args.size() + 1);
    words.emplace_back("command");
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const std::string shortOptions = ShortOptions(specs);
    const std::vector<option> longOptions = LongOptions(specs);
    CommandLine line;
    optind = 0;  // 0, not 1: glibc starts afresh, permutation state included
    // Keeps getopt from printing its own messages; the trouble goes back in the result instead.
    opterr = 0;
    const int argc = static_cast<int>(words.size());
    for (int answer;
         (answer = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr)) != -1;) {
        if (answer == '?' || answer == ':') {
            line.trouble = answer == '?' ? Trouble::Unknown : Trouble::MissingValue;
            line.word = TroubleWord(argv.data());
            return line;
        }
        const OptionSpec* spec = nullptr;
        for (std::size_t i = 0; i < specs.size() && spec == nullptr; ++i)
            if (answer == FirstLongValue + static_cast<int>(i) ||
                (answer < FirstLongValue && answer == specs[i].shortName))
                spec = &specs[i];
        if (spec != nullptr) line.found.push_back({spec->id, optarg != nullptr ? optarg : ""});
    }
    // By now getopt_long has moved the operands behind the options: "a -v b" leaves a and b from
    // optind on.
    for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[static_cast<std::size_t>(i)]);
    return line;
}

// An empty string means success; otherwise the first complaint is returned and operand stays
// untouched, though options taken before it keep their effect.
std::string TakeOptionsAndOperand(const CommandLine& line, const std::function<std::string(const FoundOption&)>& take,
                                  const OperandWords& words, std::optional<std::string>& operand) {
    for (const FoundOption& option : line.found) {
        std::string wrong = take(option);
        if (!wrong.empty()) return wrong;
    }
    if (line.operands.size() > 1) return words.many;
    if (line.operands.empty()) return words.none;
    operand = line.operands[0];
    return {};
}

}  // namespace options
