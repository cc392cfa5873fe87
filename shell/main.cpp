#include <cstdio>
#include <cstring>

#include "shell/program.h"

namespace {

// Only these exact first arguments are options; any other names a tune file, so a file
// called --help opens as ./--help.
constexpr const char* HelpText =
    "Usage: tonquill [TUNE-FILE]\n"
    "       tonquill --help | --version\n"
    "\n"
    "Tonquill records and plays back tunes for the PC speaker on a 15-key piano.\n"
    "TUNE-FILE (a .zel file) is loaded at start.\n"
    "\n"
    "  Q W E 1 2 3 4 5 6 7 8 9 0 - =   the piano keys, left to right\n"
    "  Space                           silence\n"
    "  Alt+R  Alt+P  Alt+S  Alt+C      record, play, stop, clear\n"
    "  Alt+Enter, F11                  full screen on and off\n"
    "  Escape                          quit\n"
    "\n"
    "TONQUILL_SPEAKER=pcspkr plays on the PC's own speaker instead of the sound card.\n"
    "Exit codes: 0 after quitting, 1 when no window can be opened.\n"
    "More in the manual: man tonquill\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(HelpText, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("tonquill " TONQUILL_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return RunTonquill(argc, argv);
}
