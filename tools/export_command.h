// tonquill-export: the command line of the export companion.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/exit_codes.h"

namespace exporter {

constexpr int ExitDone = 0;
constexpr int ExitFailed = 1;       // the export itself went wrong
constexpr int ExitUsage = 2;        // bad command line
constexpr int ExitUnreadable = 3;   // the tune file cannot be read
constexpr int ExitNotATune = 4;     // the file does not carry the signature
constexpr int ExitCannotWrite = 5;  // the output file cannot be written

// The exit codes above and the signal's, for the usage text and the documents.
const std::vector<ExitCodeRow>& ExportExitCodes();

// Runs one command; `args` are the arguments after the program name. Results go to
// `out`, complaints (one line each) to `err`, and when `errIsTerminal` a progress line
// for a long export too. The exit code.
int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal = false);

}  // namespace exporter
