// Alt scan codes and the code-page-437 bytes of typed characters.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>

#include "platform/input/scan_codes.h"

namespace {

TEST(ScanCodes, AltCodesFollowTheKeyboardRows) {
    // Each letter row of a PC keyboard numbers its keys consecutively.
    const std::pair<std::string, int> rows[] = {
        {"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}, {"123456789", 120}};
    for (const auto& [keys, first] : rows) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE(keys[i]);
            EXPECT_EQ(scancodes::AltCode(keys[i]), first + static_cast<int>(i));
            const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(keys[i])));
            EXPECT_EQ(scancodes::AltCode(lower), first + static_cast<int>(i));
        }
    }
    EXPECT_EQ(scancodes::AltCode('0'), 129);
    EXPECT_EQ(scancodes::AltCode('-'), 130);
    EXPECT_EQ(scancodes::AltCode('='), 131);
    for (char c : {' ', '!', '[', '@', '`', '{', '\0', '\x7F'}) EXPECT_EQ(scancodes::AltCode(c), 0) << int(c);
}

}  // namespace
