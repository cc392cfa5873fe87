#include "platform/sound/speaker_queue.h"

namespace synth {

// Release on the own count publishes the slot it covers; acquire on the other side's count
// makes that side's slot writes (or reads) visible before the slot is touched.
bool SpeakerQueue::Push(const SpeakerChange& change) {
    const std::size_t pushed = pushed_.load(std::memory_order_relaxed);
    if (pushed - popped_.load(std::memory_order_acquire) == Capacity) return false;
    ring_[pushed & (Capacity - 1)] = change;
    pushed_.store(pushed + 1, std::memory_order_release);
    return true;
}

bool SpeakerQueue::Pop(SpeakerChange& change) {
    const std::size_t popped = popped_.load(std::memory_order_relaxed);
    if (popped == pushed_.load(std::memory_order_acquire)) return false;
    change = ring_[popped & (Capacity - 1)];
    popped_.store(popped + 1, std::memory_order_release);
    return true;
}

}  // namespace synth
