// Alt scan codes and the code-page-437 bytes of typed characters.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>

#include "platform/scan_codes.h"

namespace {

TEST(ScanCodes, AltCodesFollowTheKeyboardRows) {
    // Each letter row of a PC keyboard numbers its keys consecutively.
    const std::pair<std::string, int> rows[] = {{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}, {"123456789", 120}};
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

TEST(ScanCodes, Cp437BytesOfKnownCharacters) {
    const std::pair<uint32_t, int> cases[] = {
        {' ', 32},       {'A', 65},       {'~', 126},      {0x00C7, 128},  {0x00E9, 130},  {0x00FC, 129},
        {0x00A3, 156},   {0x0192, 159},   {0x00F1, 164},   {0x2591, 176},  {0x2502, 179},  {0x256C, 206},
        {0x2588, 219},   {0x03B1, 224},   {0x00DF, 225},   {0x03C0, 227},  {0x221E, 236},  {0x00B0, 248},
        {0x25A0, 254},   {0x00A0, 255},   {0x1F, -1},      {0x7F, -1},     {0x09, -1},     {0x20AC, -1},
        {0x263A, -1},    {0x1F600, -1},   {0xFFFFFFFF, -1},
    };
    for (const auto& [cp, byte] : cases) EXPECT_EQ(scancodes::Cp437FromUnicode(cp), byte) << std::hex << cp;
}

TEST(ScanCodes, EveryPrintableCp437ByteComesFromExactlyOneCharacter) {
    std::array<int, 256> hits{};
    for (uint32_t cp = 0; cp <= 0xFFFF; ++cp) {
        const int b = scancodes::Cp437FromUnicode(cp);
        if (b >= 0) {
            ASSERT_LT(b, 256);
            ++hits[b];
        }
    }
    for (int b = 0; b < 256; ++b) {
        const bool printable = (b >= 32 && b <= 126) || b >= 128;
        EXPECT_EQ(hits[b], printable ? 1 : 0) << "byte " << b;
    }
}

}  // namespace
