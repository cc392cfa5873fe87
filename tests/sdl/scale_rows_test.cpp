// The row operations of the scaling take several pixels at a time where the processor
// can: every factor, length, column pattern and frame address must still give each
// output pixel its own screen pixel, and write nothing past the row.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/graphics/framebuffer.h"
#include "platform/sdl/scale_rows.h"

namespace {

constexpr uint32_t Untouched = 0xDEADBEEF;

TEST(ScaleRows, WideningRepeatsEachPixelFactorTimes) {
    std::vector<uint32_t> from(13);
    for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<uint32_t>(0x100 + i);
    for (int factor = 1; factor <= 9; ++factor)
        for (long count = 0; count <= static_cast<long>(from.size()); ++count) {
            std::vector<uint32_t> to(static_cast<std::size_t>(count * factor) + 1, Untouched);
            sdl::WidenRow(from.data(), count, factor, to.data());
            for (long x = 0; x < count * factor; ++x)
                ASSERT_EQ(to[x], from[x / factor]) << "factor " << factor << ", count " << count << ", pixel " << x;
            ASSERT_EQ(to.back(), Untouched) << "factor " << factor << ", count " << count << ": written past the row";
        }
}

TEST(ScaleRows, PickedColumnsAreTheScreenPixelsAskedFor) {
    constexpr int W = framebuffer::Width, H = framebuffer::Height;
    std::mt19937 random(5);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::vector<uint32_t> store(W * H + 8);
    for (std::size_t i = 0; i < store.size(); ++i) store[i] = static_cast<uint32_t>(i);
    for (int step = 0; step < 300; ++step) {
        // The frame at every pixel offset from a vector boundary; columns that shrink by
        // any amount (steps of several), hold still (steps of 0, as in growing) or jump.
        const uint32_t* frame = store.data() + step % 8;
        const int longest = pick(0, 3);
        std::vector<uint16_t> columns;
        for (int c = pick(0, 40); c < W && columns.size() < 700; c += pick(0, longest) + (pick(0, 30) == 0 ? 50 : 0))
            columns.push_back(static_cast<uint16_t>(c));
        sdl::ColumnPicker picker;
        picker.Prepare(columns.data(), static_cast<long>(columns.size()), frame);
        const uint32_t* screenRow = frame + pick(0, H - 1) * W;
        std::vector<uint32_t> to(columns.size() + 1, Untouched);
        picker.PickRow(screenRow, to.data());
        for (std::size_t x = 0; x < columns.size(); ++x)
            ASSERT_EQ(to[x], screenRow[columns[x]]) << "step " << step << ", output column " << x;
        ASSERT_EQ(to.back(), Untouched) << "step " << step << ": written past the row";
    }
}

}  // namespace
