// Code page 437 and UTF-8: what typed characters become, and what a typed name becomes
// for the file system.
#include "platform/input/code_page_437.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

namespace {

TEST(CodePage437, BytesOfKnownCharacters) {
    const std::pair<uint32_t, int> cases[] = {
        {' ', 32},     {'A', 65},     {'~', 126},    {0x00C7, 128}, {0x00E9, 130}, {0x00FC, 129},    {0x00A3, 156},
        {0x0192, 159}, {0x00F1, 164}, {0x2591, 176}, {0x2502, 179}, {0x256C, 206}, {0x2588, 219},    {0x03B1, 224},
        {0x00DF, 225}, {0x03C0, 227}, {0x221E, 236}, {0x00B0, 248}, {0x25A0, 254}, {0x00A0, 255},    {0x1F, -1},
        {0x7F, -1},    {0x09, -1},    {0x20AC, -1},  {0x263A, -1},  {0x1F600, -1}, {0xFFFFFFFF, -1},
    };
    for (const auto& [cp, byte] : cases) EXPECT_EQ(cp437::FromUnicode(cp), byte) << std::hex << cp;
}

TEST(CodePage437, EveryPrintableByteComesFromExactlyOneCharacter) {
    std::array<int, 256> hits{};
    for (uint32_t cp = 0; cp <= 0xFFFF; ++cp) {
        const int b = cp437::FromUnicode(cp);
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

TEST(CodePage437, ANameGoesToTheFileSystemAsTheCharactersShown) {
    EXPECT_EQ(cp437::ToUtf8("caf\x82.zel"), "caf\xC3\xA9.zel");                        // é
    EXPECT_EQ(cp437::ToUtf8("\xE1\x9C"), "\xC3\x9F\xC2\xA3");                          // ß £
    EXPECT_EQ(cp437::ToUtf8("\xDB\x01\x7F"), "\xE2\x96\x88\xE2\x98\xBA\xE2\x8C\x82");  // █ ☺ ⌂
    EXPECT_EQ(cp437::ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
    // Whatever can be typed comes back as the byte it was typed as.
    for (int b = 32; b < 256; ++b) {
        if (b == 127) continue;
        EXPECT_EQ(cp437::FromUtf8(cp437::ToUtf8(std::string(1, static_cast<char>(b))).c_str()),
                  std::string(1, static_cast<char>(b)))
            << "byte " << b;
    }
}

TEST(CodePage437, TypedTextDropsWhatTheCodePageLacksAndMalformedBytes) {
    EXPECT_EQ(cp437::FromUtf8("a\xE2\x82\xAC\x62"), "ab");  // the euro sign has no byte
    EXPECT_EQ(cp437::FromUtf8("\xC3\xA9"), "\x82");
    EXPECT_EQ(cp437::FromUtf8("x\xC3y\xFFz"), "xyz");  // a cut sequence and a stray byte go
}

}  // namespace
