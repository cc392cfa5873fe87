// Names as the programs show them in their messages on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace shellquote {

// `name` as it is, unless it holds a control character (C0, DEL, C1) or bytes that are no
// UTF-8: then quoted as GNU ls's shell-escape style quotes it, 'a'$'\n''b' for a newline
// between a and b, so that a message stays one line, nothing in a name reaches the
// terminal as a command, and the name can be pasted back into a shell.
std::string QuoteName(std::string_view name);

}  // namespace shellquote
