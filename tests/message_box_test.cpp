/*
 * Runs the blocking message box on the headless platform and judges it by pixels, clock and cursor
 * requests. ShowMessage returns only after the box is gone, so one test samples the screen from a
 * callback scheduled inside the call, while the other compares the full screen before and after.
 * Both scribble a pattern first, so that putting back a plain background instead of the saved
 * pixels would show.
 */
#include <gtest/gtest.h>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "screen/message_box.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/session.h"

namespace {

class MessageBoxTest : public GraphicsTest {
protected:
    // Fills the area around the box with a pattern no drawing would make.
    static void Scribble() {
        for (int y = 190; y < 240; ++y)
            for (int x = 220; x < 400; ++x) graph::PutPixel(x, y, static_cast<uint8_t>((x * 3 + y * 5) & 15));
    }
};

TEST_F(MessageBoxTest, ShowsRedBoxWithCentredTextForHalfASecond) {
    Scribble();
    uint8_t fill = 99, outerTop = 99, innerTop = 99, ring = 99, textLeft = 99, beforeText = 99;
    int textPixels = 0;
    // Fires 25 hundredths in, halfway through the half-second wait, when the box is fully drawn.
    headless::CallAt(headless::Now() + headless::Centis(25), [&] {
        fill = headless::Pixel(300, 225);
        outerTop = headless::Pixel(300, 200);  // raised outline: white top
        innerTop = headless::Pixel(300, 202);  // sunken outline: black top
        ring = headless::Pixel(300, 201);
        // Sixteen characters of 8 pixels span x 246 to 373 when centred on 310.
        for (int y = 212; y < 220; ++y)
            for (int x = 246; x < 246 + 16 * 8; ++x) textPixels += headless::Pixel(x, y) == 11;
        textLeft = 0;
        for (int y = 212; y < 220; ++y)
            if (headless::Pixel(246, y) == 11 || headless::Pixel(247, y) == 11) textLeft = 11;
        beforeText = 0;
        for (int y = 212; y < 220; ++y)
            for (int x = 234; x < 246; ++x)
                if (headless::Pixel(x, y) == 11) beforeText = 11;
    });
    const int64_t start = headless::Now();
    ShowMessage("File NOT Found !");
    const int64_t took = headless::Now() - start;
    EXPECT_GE(took, headless::Centis(50));
    EXPECT_LT(took, headless::Centis(52));
    EXPECT_EQ(fill, 4);
    EXPECT_EQ(outerTop, 15);
    EXPECT_EQ(innerTop, 0);
    EXPECT_EQ(ring, 4);
    EXPECT_GT(textPixels, 30);
    EXPECT_EQ(textLeft, 11);  // "F" starts at 310 - 4 * 16 = 246
    EXPECT_EQ(beforeText, 0);
}

TEST_F(MessageBoxTest, LeavesEveryPixelAsItWasAndHidesTheCursorOnce) {
    Scribble();
    const std::vector<uint8_t> before = session::Capture(0, 0, 639, 479);
    const std::size_t requestsBefore = headless::CursorLog().size();
    ShowMessage(" Nothing to PLAY !");
    EXPECT_EQ(session::Capture(0, 0, 639, 479), before);
    const auto& log = headless::CursorLog();
    // One new entry in the log, and it is a hide: the call leaves without asking for the cursor to
    // be shown again.
    ASSERT_EQ(log.size(), requestsBefore + 1);
    EXPECT_FALSE(log.back().show);
    EXPECT_GE(log.back().micros, headless::Centis(50));  // after the wait
    EXPECT_EQ(graph::GetTextSettings().font, graph::DefaultFont);
    EXPECT_EQ(graph::GetColor(), 11);
}

}  // namespace
