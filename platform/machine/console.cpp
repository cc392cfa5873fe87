/*
 * Passes console and problem lines on to the backend, adding a newline only in ConsoleWriteLine,
 * and quotes names for display through text::QuoteName.
 */
#include "platform/input/quote_name.h"
#include "platform/machine/backend.h"
#include "platform/services.h"

namespace services {

void ConsoleWriteLine(const std::string& text) { backend::ConsoleWrite(text + "\n"); }

std::string ConsoleReadLine() { return backend::ConsoleReadLine(); }

void ReportProblem(const std::string& line) { backend::ReportProblem(line); }

std::string ShownName(const std::string& name) { return text::QuoteName(name); }

}  // namespace services
