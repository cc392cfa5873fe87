// tonquill-import: the command line of the import companion.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "tools/exit_codes.h"

namespace importer {

constexpr int ImportDone = 0;
constexpr int ImportUsage = 2;          // bad command line
constexpr int ImportUnreadable = 3;     // the source cannot be read
constexpr int ImportNotUnderstood = 4;  // not a source of a known format, or malformed
constexpr int ImportCannotWrite = 5;    // the tune file cannot be written
constexpr int ImportNothing = 6;        // the source holds no tone to import

// The exit codes above, for the usage text and the documents.
const std::vector<exporter::ExitCodeRow>& ImportExitCodes();

// Runs one import; `args` are the arguments after the program name, `in` is read for
// the source "-", and `inDescriptor` is the descriptor behind it when there is one
// (standard input): one that cannot be read, or that reads the output file, is refused.
// Help and --list go to `out`, complaints and warnings (one line each) to `err`. The exit
// code.
int RunImport(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
              int inDescriptor = -1);

}  // namespace importer
