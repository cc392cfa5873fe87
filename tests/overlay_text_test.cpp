// Text written while a captured rectangle is out, and only then, is the overlay's text:
// the program's messages are seen so while they show, and nothing else of the screen is.
#include "platform/graphics/overlay_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "screen/main_screen.h"
#include "screen/message_box.h"
#include "tests/support/graphics.h"
#include "tests/support/graphics_fixture.h"

namespace {

class OverlayText : public GraphicsTest {
protected:
    // A buffer for a capture of the message box's size.
    static std::vector<uint8_t> Buffer() { return std::vector<uint8_t>(graph::ImageSize(230, 200, 390, 230)); }
    static void Capture(std::vector<uint8_t>& buffer) { graph::GetImage(230, 200, 390, 230, buffer.data()); }
    static void PutBack(const std::vector<uint8_t>& buffer) { graph::PutImage(230, 200, buffer.data(), 0); }
};

TEST_F(OverlayText, ProgramsMessagesAreSeenWhileTheyShowAndGoneAfter) {
    for (const std::string message :
         {"File NOT Saved !", " Nothing to PLAY !", "Nothing to save !", "File NOT Found !"}) {
        SCOPED_TRACE(message);
        const uint64_t before = overlaytext::Version();
        std::string seen = "(not looked)";
        uint64_t seenVersion = 0;
        headless::CallAt(headless::Now() + headless::Centis(25), [&] {
            seen = overlaytext::Text();
            seenVersion = overlaytext::Version();
        });
        ShowMessage(message);
        EXPECT_EQ(seen, message);
        EXPECT_EQ(seenVersion, before + 1);  // shadow and ink are one change
        EXPECT_EQ(overlaytext::Text(), "");
        EXPECT_EQ(overlaytext::Version(), before + 2);
    }
}

TEST_F(OverlayText, MainScreenAndItsStampedBackdropLeaveNoText) {
    const uint64_t before = overlaytext::Version();
    DrawMainScreen();
    EXPECT_EQ(overlaytext::Text(), "");
    EXPECT_EQ(overlaytext::Version(), before);
    // The band's capture was given back, so later text is not the overlay's either.
    graph::OutTextXY(10, 10, "after the backdrop");
    EXPECT_EQ(overlaytext::Text(), "");
    EXPECT_EQ(overlaytext::Version(), before);
}

TEST_F(OverlayText, KeepsTheLastTextInEitherFontUntilItsOwnBufferIsPutBack) {
    std::vector<uint8_t> held = Buffer(), other = Buffer();
    graph::OutTextXY(240, 210, "before the capture");
    Capture(held);
    EXPECT_EQ(overlaytext::Text(), "");
    const uint64_t start = overlaytext::Version();

    graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 1);
    graph::OutTextXY(240, 210, "bitmap");
    EXPECT_EQ(overlaytext::Text(), "bitmap");
    graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 4);
    graph::OutTextXY(240, 210, "stroked");
    graph::OutTextXY(241, 211, "stroked");
    EXPECT_EQ(overlaytext::Text(), "stroked");
    EXPECT_EQ(overlaytext::Version(), start + 2);

    // Only the buffer out ends the overlay when put back; stamping another image does not.
    Capture(other);
    Capture(held);
    graph::OutTextXY(240, 210, "again");
    PutBack(other);
    EXPECT_EQ(overlaytext::Text(), "again");
    PutBack(held);
    EXPECT_EQ(overlaytext::Text(), "");
    const uint64_t cleared = overlaytext::Version();
    PutBack(held);  // a second stamp of it changes nothing more
    graph::OutTextXY(240, 210, "no capture out");
    EXPECT_EQ(overlaytext::Text(), "");
    EXPECT_EQ(overlaytext::Version(), cleared);
}

TEST_F(OverlayText, NewCaptureReplacesTheOneOut) {
    std::vector<uint8_t> first = Buffer(), second = Buffer();
    Capture(first);
    graph::OutTextXY(240, 210, "first");
    const uint64_t withFirst = overlaytext::Version();
    Capture(second);
    EXPECT_EQ(overlaytext::Text(), "");
    EXPECT_EQ(overlaytext::Version(), withFirst + 1);
    graph::OutTextXY(240, 210, "second");
    PutBack(first);  // no longer the one out
    EXPECT_EQ(overlaytext::Text(), "second");
    PutBack(second);
    EXPECT_EQ(overlaytext::Text(), "");
}

TEST_F(OverlayText, NewRunForgetsACaptureLeftOutButNotTheVersion) {
    std::vector<uint8_t> held = Buffer();
    Capture(held);
    graph::OutTextXY(240, 210, "left out");
    const uint64_t withText = overlaytext::Version();
    graph::CloseGraph();
    headless::Reset();
    ASSERT_TRUE(testsupport::StartGraphics());
    EXPECT_EQ(overlaytext::Text(), "");
    // Moved on, never back: a backend that saw withText must see a change.
    EXPECT_GT(overlaytext::Version(), withText);
    const uint64_t afterStart = overlaytext::Version();
    graph::OutTextXY(240, 210, "new run");
    EXPECT_EQ(overlaytext::Text(), "");
    EXPECT_EQ(overlaytext::Version(), afterStart);
}

}  // namespace
