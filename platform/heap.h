// Heap blocks for captured screen rectangles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// A block of `bytes` bytes, or null when the machine has no room for it.
std::unique_ptr<uint8_t[]> GetHeapBlock(std::size_t bytes);

}  // namespace platform
