/*
 * Converts a typed name from code-page-437 bytes to UTF-8.
 */
#include "platform/input/code_page_437.h"
#include "platform/services.h"

namespace services {

std::string TypedFileName(const std::string& typed) { return cp437::ToUtf8(typed); }

}  // namespace services
