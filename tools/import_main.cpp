/*
 * Answers --version itself, as the first argument only and with exit code 1 when printing fails,
 * and leaves the rest to RunImport.
 */
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tonquill_version.h"
#include "tools/import_command.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--version") {
        std::cout << "tonquill-import " TONQUILL_VERSION "\n" << std::flush;
        return std::cout ? 0 : 1;
    }
    return importer::RunImport(args, std::cin, std::cout, std::cerr, STDIN_FILENO);
}
