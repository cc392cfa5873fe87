#include <iostream>
#include <string>
#include <vector>

#include "tools/export_command.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return exporter::RunExport(args, std::cout, std::cerr);
}
