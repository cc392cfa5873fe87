/*
 * A ring of bytes: head is the oldest one, count says how many wait, and new bytes go in behind
 * them, wrapping at Capacity.
 */
#include "platform/input/key_buffer.h"

#include <array>

namespace keybuffer {

namespace {
std::array<uint8_t, Capacity> ring{};
int head = 0;
int count = 0;
}  // namespace

bool Push(const uint8_t* bytes, int n) {
    if (n <= 0 || count + n > Capacity) return false;
    for (int i = 0; i < n; ++i) ring[(head + count + i) % Capacity] = bytes[i];
    count += n;
    return true;
}

bool Push(std::initializer_list<uint8_t> bytes) { return Push(bytes.begin(), static_cast<int>(bytes.size())); }

bool Empty() { return count == 0; }

uint8_t Pop() {
    // An empty buffer's 0 looks like a scan-code prefix, so callers ask Empty first.
    if (count == 0) return 0;
    uint8_t b = ring[head];
    head = (head + 1) % Capacity;
    --count;
    return b;
}

void Clear() {
    head = 0;
    count = 0;
}

}  // namespace keybuffer
