// A tune described for people (a table) and for programs (JSON).
#pragma once

#include <ostream>
#include <string>

#include "tools/tune_input.h"

namespace exporter {

void WriteInfoTable(std::ostream& out, const std::string& path, const TuneInput& input);
void WriteInfoJson(std::ostream& out, const std::string& path, const TuneInput& input);

// `text` as a JSON string literal, quotes included; bytes that are no valid UTF-8
// become U+FFFD.
std::string JsonString(const std::string& text);

}  // namespace exporter
