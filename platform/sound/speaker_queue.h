// Speaker changes on their way from the program's thread to the audio thread: a
// single-producer, single-consumer ring that neither locks nor allocates, so the audio
// thread never waits on the program.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace synth {

struct SpeakerChange {
    int64_t micros;    // when the program made it, on the monotonic clock
    uint32_t command;  // 0 silence, otherwise the timer divisor (1..65536)
    // Made in answer to a key or a click, which waits for it: sounded as soon as it can
    // be. Otherwise it comes at a time the program chose (a slot of a playback), and its
    // timing counts more than how soon it sounds.
    bool prompt = true;
};

class SpeakerQueue {
public:
    // Far more changes than the program can make while the audio thread renders one
    // block, so a change is never turned away while the device plays.
    static constexpr std::size_t Capacity = 4096;

    // Producer side. False only when the ring is full.
    bool Push(const SpeakerChange& change);
    // Consumer side. False when nothing is waiting.
    bool Pop(SpeakerChange& change);

private:
    static_assert((Capacity & (Capacity - 1)) == 0, "indices wrap by masking");
    std::array<SpeakerChange, Capacity> ring_{};
    // Free-running counts; each is written by one side only.
    alignas(64) std::atomic<std::size_t> pushed_{0};
    alignas(64) std::atomic<std::size_t> popped_{0};
};

}  // namespace synth
