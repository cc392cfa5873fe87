// The presented frame kept up to date rectangle by rectangle, and scaled into the window
// rectangle by rectangle: both must equal doing the whole frame.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/graphics/frame.h"
#include "platform/graphics/framebuffer.h"
#include "platform/sdl/scale.h"
#include "platform/sdl/viewport.h"
#include "tests/support/rect_cover.h"

namespace {

// Pixel (x, y) is at index y * W + x, both in the screen's colour indices and in the composed
// frames.
constexpr int W = framebuffer::Width;
constexpr int H = framebuffer::Height;

using Frame = std::vector<uint32_t>;

// Composes everything from scratch, as the reference for the incremental updates. The frame is
// given its full size first, because ComposeFrame gets only a bare pointer to write through.
Frame Whole(const framebuffer::Pixels& screen, const presented::CursorSpot& cursor) {
    Frame frame(W * H);
    presented::ComposeFrame(screen, cursor, frame.data());
    return frame;
}

using testsupport::Covered;

// `screen`, `cursor` and `shown` live on from step to step, as in a running program, so a pixel
// missed in one update stays wrong until something redraws it.
TEST(PresentedFrame, UpdatedByRectanglesEqualsTheWholeFrame) {
    // The fixed seed repeats the same sequence on each run with the same library, so the step
    // number in a failure is enough to find it again.
    std::mt19937 random(77);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    framebuffer::Pixels screen{};
    presented::CursorSpot cursor{false, 0, 0};
    Frame shown = Whole(screen, cursor);
    for (int step = 0; step < 400; ++step) {
        // A few changed rectangles, marked as drawing marks them, and the cursor moved,
        // shown or hidden now and then (also partly off the screen's edge).
        framebuffer::RectSet changes;
        for (int k = pick(0, 3); k > 0; --k) {
            const int x1 = pick(0, W - 1), y1 = pick(0, H - 1);
            // Corners are inclusive and clamped to the screen: with x1 = W - 10 and a pick of 60,
            // x2 becomes W - 1. The braces also fix the order of the picks, left to right, which a
            // function call's arguments would not.
            const framebuffer::Rect r{x1, y1, std::min(W - 1, x1 + pick(0, 60)), std::min(H - 1, y1 + pick(0, 40))};
            const uint8_t colour = static_cast<uint8_t>(pick(0, 15));
            for (int y = r.y1; y <= r.y2; ++y)
                for (int x = r.x1; x <= r.x2; ++x) screen[y * W + x] = colour;
            changes.Add(r);
        }
        // The update needs both positions: the old one to uncover what lay beneath the cursor, the
        // new one to draw it.
        const presented::CursorSpot before = cursor;
        // The cursor changes in about one step in three, and is then shown about five times in
        // six.
        if (pick(0, 2) == 0) cursor = {pick(0, 5) != 0, pick(-5, W + 2), pick(-5, H + 2)};
        // UpdateFrame changes `shown` in place, so the copy is needed to see which pixels differ.
        const Frame old = shown;
        const framebuffer::RectSet sent = presented::UpdateFrame(screen, changes, before, cursor, shown.data());
        ASSERT_EQ(shown, Whole(screen, cursor)) << "step " << step;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                // Only changed pixels must be covered; sending more than that passes here. The
                // next test is the one that checks for needless sending.
                if (old[y * W + x] == shown[y * W + x]) continue;
                ASSERT_TRUE(Covered(sent, x, y)) << "step " << step << ": (" << x << ", " << y << ") not sent";
            }
        }
    }
}

TEST(PresentedFrame, AChangeUndoneBeforeItIsShownSendsNothing) {
    framebuffer::Pixels screen{};
    const presented::CursorSpot cursor{true, 200, 100};
    Frame shown = Whole(screen, cursor);
    framebuffer::RectSet changes;
    changes.Add({265, 440, 280, 455});  // a blink drawn and drawn back: the same pixels again
    // The rectangle is marked but its pixels equal those already shown, so marks only say where to
    // look and the comparison decides what is sent.
    EXPECT_TRUE(presented::UpdateFrame(screen, changes, cursor, cursor, shown.data()).Empty());
    screen[450 * W + 270] = 12;
    const framebuffer::RectSet sent = presented::UpdateFrame(screen, changes, cursor, cursor, shown.data());
    ASSERT_EQ(sent.Size(), 1);
    // The marks still span 265..280 by 440..455, yet the result is trimmed to the one pixel that
    // differs. With inclusive corners, a single pixel has equal corners.
    EXPECT_EQ(*sent.begin(), (framebuffer::Rect{270, 450, 270, 450}));
}

// The row conversion takes 16 pixels at a time where it can: every length and start, and
// index bytes above 15, must still give each pixel its own colour.
TEST(PresentedFrame, RowsConvertPixelByPixelAsArgbOf) {
    std::vector<uint8_t> indices(100);
    // The values wrap at 256 and do not repeat within the 100 entries: 5, 42, 79 and so on, with i
    // = 7 giving 264 - 256 = 8.
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i * 37 + 5);
    // Starts 0 to 16 go through each offset within a block of 16 and one beyond. Counts in steps
    // of 7 include 0, lengths under 16 and longer ones with varying remainders.
    for (int start = 0; start < 17; ++start)
        for (int count = 0; start + count <= static_cast<int>(indices.size()); count += 7) {
            // The extra element keeps out[count] a valid guard even for a count as long as the
            // whole input.
            std::vector<uint32_t> out(indices.size() + 1, 0xDEADBEEF);
            framebuffer::RowToArgb(indices.data() + start, count, out.data());
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(out[i], framebuffer::ArgbOf(indices[start + i])) << "start " << start << ", pixel " << i;
            ASSERT_EQ(out[count], 0xDEADBEEF) << "start " << start << ", count " << count << ": written past the row";
        }
}

struct ScaleCase {
    int outputW, outputH;
};

class ScaledScreen : public testing::TestWithParam<ScaleCase> {};

// Every output pixel shows the screen pixel that a click on it lands on, and scaling a
// rectangle writes exactly the output pixels of that rectangle.
TEST_P(ScaledScreen, RectanglesScaleAsTheWholeScreenDoesAndClicksLandOnWhatIsShown) {
    const auto [ow, oh] = GetParam();
    // Window and output get the same size, so output coordinates can be handed to WindowToScreen
    // as they are.
    const sdl::Geometry g = sdl::MakeGeometry(ow, oh, ow, oh);
    Frame frame(W * H);
    // A scaled pixel thus tells where it came from: value % W is the column and value / W the row.
    // The filler 0xDEADBEEF is larger than any such index, so it cannot pass for a copied pixel.
    for (int i = 0; i < W * H; ++i) frame[i] = static_cast<uint32_t>(i);  // each pixel its own value
    Frame whole(static_cast<std::size_t>(ow) * oh, 0xDEADBEEF);
    sdl::ScaleRect(frame.data(), {0, 0, W - 1, H - 1}, g.screen, whole.data(), ow);
    for (int y = g.screen.y; y < g.screen.y + g.screen.h; y += 7)
        for (int x = g.screen.x; x < g.screen.x + g.screen.w; x += 5) {
            const sdl::ScreenPoint p = sdl::WindowToScreen(g, x, y);
            ASSERT_EQ(whole[static_cast<std::size_t>(y) * ow + x], static_cast<uint32_t>(p.y * W + p.x))
                << "output (" << x << ", " << y << ")";
        }

    std::mt19937 random(ow * 7 + oh);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int step = 0; step < 40; ++step) {
        const int x1 = pick(0, W - 1), y1 = pick(0, H - 1);
        // The second corner is picked from the first one upwards, so the rectangle is never
        // inverted and may be a single pixel.
        const framebuffer::Rect r{x1, y1, pick(x1, W - 1), pick(y1, H - 1)};
        // On an output smaller than the screen, a thin rectangle can fall between the sampled
        // pixels. No output pixel is then inside, and nothing may be written.
        const framebuffer::Rect o = sdl::ScaledRect(r, g.screen);
        Frame part(static_cast<std::size_t>(ow) * oh, 0xDEADBEEF);
        sdl::ScaleRect(frame.data(), r, g.screen, part.data(), ow);
        for (int y = 0; y < oh; ++y)
            for (int x = 0; x < ow; ++x) {
                const bool inside = o.x1 <= x && x <= o.x2 && o.y1 <= y && y <= o.y2;
                const uint32_t seen = part[static_cast<std::size_t>(y) * ow + x];
                // The comparison runs over the whole output, bars included, so a write outside the
                // rectangle shows up as a missing filler value.
                const uint32_t expected = inside ? whole[static_cast<std::size_t>(y) * ow + x] : 0xDEADBEEF;
                ASSERT_EQ(seen, expected) << "rectangle " << r.x1 << "," << r.y1 << ".." << r.x2 << "," << r.y2
                                          << " at output (" << x << ", " << y << ")";
                if (inside) {
                    const uint32_t source = seen;
                    const int sx = static_cast<int>(source % W), sy = static_cast<int>(source / W);
                    // Guards against a scaled rectangle that is too large: each pixel in it must
                    // come from within `r`.
                    ASSERT_TRUE(r.x1 <= sx && sx <= r.x2 && r.y1 <= sy && sy <= r.y2);
                }
            }
    }
}

// Covers exact multiples, sizes with bars and sizes below 1x. For example, 2000x1500 holds the
// screen at 3x, 1920x1440, with bars of 40 and 30 pixels.
INSTANTIATE_TEST_SUITE_P(Sizes, ScaledScreen,
                         testing::Values(ScaleCase{640, 480}, ScaleCase{1000, 600}, ScaleCase{1280, 960},
                                         ScaleCase{1920, 1440}, ScaleCase{2000, 1500}, ScaleCase{400, 300},
                                         ScaleCase{333, 250}, ScaleCase{639, 479}),
                         [](const testing::TestParamInfo<ScaleCase>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ from each other, hence the "x" between the numbers.
                             return std::to_string(info.param.outputW) + "x" + std::to_string(info.param.outputH);
                         });

}  // namespace
