/*
 * Starts RunExport on the process's arguments and standard streams, with signal handling set up
 * first; --version is answered here.
 */
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tonquill_version.h"
#include "tools/export_command.h"
#include "tools/interrupt.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--version") {
        std::cout << "tonquill-export " TONQUILL_VERSION "\n" << std::flush;
        // The flush above makes a failed write, as on a full disk, show in this test.
        return std::cout ? 0 : 1;
    }
    exporter::StopCleanlyOnSignals();
    return exporter::RunExport(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
