/*
 * Passes console lines and problem reports on to the backend, adding the newline to a written
 * line.
 */
#include "platform/machine/backend.h"
#include "platform/services.h"

namespace services {

void ConsoleWriteLine(const std::string& text) { backend::ConsoleWrite(text + "\n"); }

std::string ConsoleReadLine() { return backend::ConsoleReadLine(); }

void ReportProblem(const std::string& line) { backend::ReportProblem(line); }

}  // namespace services
