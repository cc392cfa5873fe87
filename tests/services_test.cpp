/*
 * Checks the services a program calls for mouse, clock, keys, command line and speaker against the
 * headless platform, which supplies the input and time and logs what reaches the cursor and
 * speaker. Each test first resets that platform and then starts the machine, either through the
 * fixture or by itself; the case conversion test needs neither. The clock tests do it by hand
 * because they set the time of day between those two steps.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless.h"
#include "platform/input/key_buffer.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "tune/clock.h"

namespace {

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        platform::StartMachine();
    }
};

// Shows and hides move a level that is capped at visible. Counting visible as 0, the calls from
// the reset's -1 give 0, 0, -1, 0, then -1, -2, -1, 0, so the cursor is back only at the second
// show of the last pair.
TEST_F(ServicesTest, ASurplusHideDelaysTheCursorsReturnByExactlyOneShow) {
    EXPECT_FALSE(services::MouseCursorVisible());  // one below visible, as after a reset
    services::MouseShow();
    EXPECT_TRUE(services::MouseCursorVisible());
    services::MouseShow();  // never above the visible level
    services::MouseHide();
    EXPECT_FALSE(services::MouseCursorVisible());
    services::MouseShow();
    EXPECT_TRUE(services::MouseCursorVisible());

    services::MouseHide();
    services::MouseHide();  // the surplus hide
    services::MouseShow();
    EXPECT_FALSE(services::MouseCursorVisible());
    services::MouseShow();
    EXPECT_TRUE(services::MouseCursorVisible());

    const auto& log = headless::CursorLog();
    // All eight calls are logged, also the show that found the cursor already visible.
    ASSERT_EQ(log.size(), 8u);
    EXPECT_TRUE(log.back().show);
    EXPECT_TRUE(log.back().visible);
}

TEST_F(ServicesTest, MouseFunctionThreeReadsButtonsAndPosition) {
    headless::MouseAt(0, 1, 639, 479);
    // The 3 in ax selects the function; the buttons come back in bx and the position in cx and dx.
    uint16_t ax = 3, bx = 0, cx = 0, dx = 0;
    services::MouseCall(ax, bx, cx, dx);
    EXPECT_EQ(bx, 1);
    EXPECT_EQ(cx, 639);
    EXPECT_EQ(dx, 479);
}

TEST(ClockTest, TheTimeOfDayWrapsAtMidnight) {
    headless::Reset();
    headless::SetTimeOfDay(23, 59, 59, 98);
    headless::SetClockQuantum(headless::Millis(5));
    platform::StartMachine();
    uint16_t h = 0, m = 0, s = 0, c = 0;
    services::GetTimeOfDay(h, m, s, c);
    // 86,399 whole seconds and 98 hundredths: 20 ms before midnight.
    EXPECT_EQ((h * 3600 + m * 60 + s) * 100 + c, 8'639'998);
    int wrapped = 0;
    for (int i = 0; i < 10; ++i) {
        services::GetTimeOfDay(h, m, s, c);
        if (h == 0 && m == 0 && s == 0) ++wrapped;
        // A reading on either side of midnight is fine, but hour 24 is not.
        EXPECT_TRUE(h == 23 || (h == 0 && m == 0 && s == 0)) << h << ":" << m << ":" << s;
    }
    EXPECT_GT(wrapped, 0);
}

// A wait's end is counted on past midnight: the rest reaches it, and the wait ends there.
TEST(ClockTest, AWaitAcrossMidnightEndsOnTime) {
    headless::Reset();
    headless::SetTimeOfDay(23, 59, 59, 98);
    headless::SetIdleAsAllowed(true);
    platform::StartMachine();
    const int64_t before = headless::Now();
    WaitCentis(5);
    EXPECT_GE(headless::Now() - before, headless::Centis(4));
    EXPECT_LE(headless::Now() - before, headless::Centis(5) + headless::Millis(1));
    // 98 + 5 = 103 hundredths, so the wait ends 3 past midnight.
    EXPECT_EQ(NowCentis(), 3);
}

// With one place left the two-code key is refused. Had its leading 0 been kept, it would have
// taken the place of the 'b' that follows and been read after the last 'a'.
TEST_F(ServicesTest, KeysComeOutInTheOrderTypedAndAFullBufferDropsWholeKeys) {
    for (int i = 0; i < keybuffer::Capacity - 1; ++i) EXPECT_TRUE(keybuffer::Push({'a'}));
    EXPECT_FALSE(keybuffer::Push({0, 19}));  // an extended key is kept whole or not at all
    EXPECT_TRUE(keybuffer::Push({'b'}));
    for (int i = 0; i < keybuffer::Capacity - 1; ++i) ASSERT_EQ(services::ReadKeyCode(), 'a');
    EXPECT_TRUE(services::KeyAvailable());
    EXPECT_EQ(services::ReadKeyCode(), 'b');
    EXPECT_FALSE(services::KeyAvailable());
}

TEST(UpperCaseCharTest, OnlyLowerCaseLettersChange) {
    // An int counter, since a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int c = 0; c < 256; ++c) {
        const uint8_t expected = (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : static_cast<uint8_t>(c);
        EXPECT_EQ(services::UpperCaseChar(static_cast<uint8_t>(c)), expected) << c;
    }
}

TEST_F(ServicesTest, CommandArgumentsCountFromOneAndComeWhole) {
    const std::string longName(300, 'x');
    const char* argv[] = {"tonquill", "first.zel", longName.c_str(), nullptr};
    // The count of 3 includes the program's name but not the closing null, so the last argument is
    // number 2; 0 and 3 both give an empty string.
    services::SetCommandLine(3, argv);
    EXPECT_EQ(services::CommandArgument(1), "first.zel");
    EXPECT_EQ(services::CommandArgument(2), longName);
    EXPECT_EQ(services::CommandArgument(3), "");
    EXPECT_EQ(services::CommandArgument(0), "");
}

TEST_F(ServicesTest, SpeakerCallsReachTheSpeakerWithTheirTimerDivisor) {
    services::SpeakerOn(109);
    services::SpeakerOn(392);
    services::SpeakerOff();
    const auto& log = headless::SpeakerLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].hz, 109);
    // The timer's 1,193,182 Hz over 109 is 10946.6, and over 392 it is 3043.8: the divisor is
    // rounded to the nearest, not cut off.
    EXPECT_EQ(log[0].divisor, 10947);
    EXPECT_EQ(log[1].divisor, 3044);
    // Switching off is logged as a frequency of 0.
    EXPECT_EQ(log[2].hz, 0);
}

}  // namespace
