#include "platform/input/quote_name.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace {

// What bash makes of `quoted` as a word.
std::string ReadByShell(const std::string& quoted) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t shell = testsupport::Spawn({"/bin/bash", "-c", "printf %s " + quoted}, fds[1]);
    close(fds[1]);
    std::string said;
    char buffer[256];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) said.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    const int status = shell > 0 ? testsupport::WaitFor(shell) : -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "bash failed";
}

// As `ls --quoting-style=shell-escape` shows these names, but for the ones with nothing
// to escape, which are shown as they are.
TEST(QuoteNameTest, ControlCharactersAreEscapedAsLsDoesAndTheShellReadsTheNameBack) {
    const struct {
        std::string name, shown;
    } cases[] = {
        {"a\nb", R"('a'$'\n''b')"},
        {"\n", R"(''$'\n')"},
        {"\x1b[31mred", R"(''$'\033''[31mred')"},
        {"x\x7fy", R"('x'$'\177''y')"},
        {"t\tab", R"('t'$'\t''ab')"},
        {"\a\b\v\f\r", R"(''$'\a\b\v\f\r')"},
        {std::string("nul\0x", 5), R"('nul'$'\000''x')"},
        {"\x01", R"(''$'\001')"},
        {"a\\\nb", R"('a\'$'\n''b')"},
        // ls writes '''q'\'''$'\n' for this one; the shell reads both the same.
        {"q'\n", R"('q'\'''$'\n')"},
        // C1 controls, and bytes that are no UTF-8, byte by byte.
        {"\xc2\x9b"
         "2J",
         R"(''$'\302\233''2J')"},
        {"\xff", R"(''$'\377')"},
        {"caf\xc3", R"('caf'$'\303')"},
        {"\xed\xa0\x80", R"(''$'\355\240\200')"},
        // Nothing to escape.
        {"song.zel", "song.zel"},
        {"a b", "a b"},
        {"it's", "it's"},
        {"$x", "$x"},
        {"-x", "-x"},
        {"ünï", "ünï"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::string shown = shellquote::QuoteName(c.name);
        EXPECT_EQ(shown, c.shown);
        if (shown != c.name && c.name.find('\0') == std::string::npos) {
            EXPECT_EQ(ReadByShell(shown), c.name) << shown;
        }
    }
}

}  // namespace
