// One output row of the scaling at a time: a screen row widened by a whole factor, or
// picked column by column for any other size. Where the processor has vector
// instructions for it, several pixels go at once; elsewhere a plain loop does each.
#pragma once

#include <cstdint>
#include <vector>

namespace sdl {

// Writes each of the count pixels at from factor times over, side by side, from to on.
void WidenRow(const uint32_t* from, long count, int factor, uint32_t* to);

// Up to eight output pixels taken from eight neighbouring screen pixels, in one vector.
struct PickBlock {
    uint16_t from, to;  // the first screen column and the first output column
    uint8_t lanes[8];   // the screen column of each output pixel, counted from `from`
};

// Which screen column each output column of a span shows, worked out once for all the
// rows that span is written in.
class ColumnPicker {
public:
    // columns[i] is the screen column output column i shows, never less than the one
    // before; frame is the 640x480 frame the rows will come from.
    void Prepare(const uint16_t* columns, long count, const uint32_t* frame);
    // Writes the span's output pixels from screenRow, a row of frame.
    void PickRow(const uint32_t* screenRow, uint32_t* to) const;

private:
    void PrepareBlocks(const uint32_t* frame);

    std::vector<uint16_t> columns_;
    std::vector<PickBlock> blocks_;
    long blockColumns_ = 0;  // the output columns the blocks write; the rest one by one
};

}  // namespace sdl
