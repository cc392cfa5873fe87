/*
 * Sorts the command line before the program proper starts. --help and --version print and end at
 * once, an unknown option ends with code 2, and whatever remains is handed to RunTonquill behind
 * argv[0], so that the first file name sits at index 1 wherever a "--" stood.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/services.h"
#include "shell/program.h"
#include "tonquill_version.h"

namespace {

constexpr int WriteFailureExitCode = 1;
constexpr int UsageExitCode = 2;

constexpr const char* HelpText =
    "Usage: tonquill [TUNE-FILE]\n"
    "       tonquill --help | --version\n"
    "\n"
    "Tonquill records and plays back tunes for the PC speaker on a 15-key piano.\n"
    "TUNE-FILE (a .zel file) is loaded at start. A name that starts with a dash\n"
    "opens after --, or as ./-name.\n"
    "\n"
    "  Q W E 1 2 3 4 5 6 7 8 9 0 - =   the piano keys, left to right\n"
    "  Space                           silence\n"
    "  Alt+R  Alt+P  Alt+S  Alt+C      record, play, stop, clear\n"
    "  Alt+Enter, F11                  full screen on and off\n"
    "  Escape                          quit\n"
    "\n"
    "TONQUILL_SPEAKER=pcspkr plays on the PC's own speaker instead of the sound card.\n"
    "Exit codes: 0 after quitting, 1 when no window can be opened, 2 for a bad option.\n"
    "More in the manual: man tonquill\n";

int Print(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    // Flushing here brings a full disk to light while the exit code can still tell of it; text
    // left in the buffer would be written only after main had returned its code.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "tonquill: write error: %s\n", std::strerror(errno));
    return WriteFailureExitCode;
}

}  // namespace

int main(int argc, char** argv) {
    // Options come as GNU programs take them: anywhere before "--", which ends them, so
    // that "-- -x" and "./-x" both open a file called -x. A lone "-" is a file name.
    std::vector<const char*> arguments{argv[0]};
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // The order of the tests matters for an empty argument: its first character already
        // differs from a dash, so argument[1], which lies past its end, is never read. It is kept
        // as a file name.
        if (optionsEnded || argument[0] != '-' || argument[1] == '\0') {
            arguments.push_back(argument);
        } else if (std::strcmp(argument, "--") == 0) {
            optionsEnded = true;
        } else if (std::strcmp(argument, "--help") == 0) {
            return Print(HelpText);
        } else if (std::strcmp(argument, "--version") == 0) {
            return Print("tonquill " TONQUILL_VERSION "\n");
        } else {
            std::fprintf(stderr, "tonquill: unrecognized option '%s'\nTry 'tonquill --help' for more information.\n",
                         services::ShownName(argument).c_str());
            return UsageExitCode;
        }
    }
    return RunTonquill(static_cast<int>(arguments.size()), arguments.data());
}
