/*
 * Hands console lines to the backend, adding the newline on output.
 */
#include "platform/backend.h"
#include "platform/services.h"

namespace services {

void ConsoleWriteLine(const std::string& text) { backend::ConsoleWrite(text + "\n"); }

std::string ConsoleReadLine() { return backend::ConsoleReadLine(); }

}  // namespace services
