// A piece of a source quoted in a complaint: at most 40 bytes, with control bytes and
// bytes outside ASCII written as \xNN, so that a complaint stays one readable line.
#pragma once

#include <string>
#include <string_view>

namespace importer {

std::string ShownText(std::string_view text);

}  // namespace importer
