/*
 * The backend can refuse a block first; after that, nothrow new turns a failed allocation into
 * null.
 */
#include "platform/heap.h"

#include <new>

#include "platform/machine/backend.h"

namespace platform {

std::unique_ptr<uint8_t[]> GetHeapBlock(std::size_t bytes) {
    if (!backend::HeapHasRoom(bytes)) return nullptr;
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]);
}

}  // namespace platform
