#include "platform/input/quote_name.h"

#include <cstddef>
#include <cstdint>

#include "platform/input/utf8.h"
#include "platform/services.h"

namespace shellquote {

namespace {

// The length of the character at `at` if it may be shown as it is, else 0.
std::size_t ShownLength(std::string_view name, std::size_t at) {
    const std::size_t length = utf8::SequenceLength(name, at);
    if (length == 0) return 0;
    const uint32_t codepoint = utf8::CodePoint(name, at, length);
    const bool control = codepoint < 0x20 || (codepoint >= 0x7F && codepoint <= 0x9F);
    return control ? 0 : length;
}

// A byte inside $'...', as ls writes it.
void AppendEscaped(std::string& out, unsigned char byte) {
    static constexpr char Letters[] = "abtnvfr";  // \a (7) to \r (13)
    out += '\\';
    if (byte >= 7 && byte <= 13) {
        out += Letters[byte - 7];
        return;
    }
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string QuoteName(std::string_view name) {
    bool plain = true;
    for (std::size_t at = 0, length; plain && at < name.size(); at += length) {
        length = ShownLength(name, at);
        plain = length > 0;
    }
    if (plain) return std::string(name);

    // Runs of shown characters in '...', the others in $'...'.
    std::string out = "'";
    bool escaping = false;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = ShownLength(name, at);
        if (length == 0) {
            if (!escaping) out += "'$'";
            escaping = true;
            AppendEscaped(out, static_cast<unsigned char>(name[at]));
            at += 1;
            continue;
        }
        if (escaping) out += "''";
        escaping = false;
        if (name[at] == '\'')
            out += "'\\''";
        else
            out.append(name.substr(at, length));
        at += length;
    }
    out += "'";
    return out;
}

}  // namespace shellquote

namespace services {

std::string ShownName(const std::string& name) { return shellquote::QuoteName(name); }

}  // namespace services
