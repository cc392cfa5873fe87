// Standard MIDI files built byte by byte, for the tests of the MIDI reader and the
// benchmark: a track from raw events, or from notes laid out in ticks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

inline void PutQuantity(Bytes& out, uint32_t value) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value > 0);
    while (n > 1) out.push_back(groups[--n] | 0x80);
    out.push_back(groups[0]);
}

inline void PutBig(Bytes& out, uint32_t value, int bytes) {
    while (bytes-- > 0) out.push_back(static_cast<uint8_t>(value >> (8 * bytes)));
}

struct RawEvent {
    uint32_t delta;
    Bytes bytes;  // status and data as they stand in the file: running status is the caller's
};

// An MTrk chunk of the events, ended by an End of Track event.
inline Bytes MidiTrack(const std::vector<RawEvent>& events) {
    Bytes body;
    for (const RawEvent& e : events) {
        PutQuantity(body, e.delta);
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    Bytes chunk = {'M', 'T', 'r', 'k'};
    PutBig(chunk, static_cast<uint32_t>(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

inline Bytes MidiFile(int format, uint16_t division, const std::vector<Bytes>& tracks) {
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    PutBig(file, static_cast<uint32_t>(format), 2);
    PutBig(file, static_cast<uint32_t>(tracks.size()), 2);
    PutBig(file, division, 2);
    for (const Bytes& track : tracks) file.insert(file.end(), track.begin(), track.end());
    return file;
}

struct TickNote {
    uint32_t on, off;  // ticks
    uint8_t channel, key;
};

struct TickEvent {
    uint32_t tick;
    Bytes bytes;  // a whole event, its status included
};

// The notes (and any other events) as one track in time order, note-offs first at a
// tick, with running status, a note-off written as a note-on of velocity 0.
inline Bytes MidiTrackOf(const std::vector<TickNote>& notes, std::vector<TickEvent> others = {}) {
    for (const TickNote& n : notes) {
        others.push_back({n.off, {static_cast<uint8_t>(0x90 | n.channel), n.key, 0}});
        others.push_back({n.on, {static_cast<uint8_t>(0x90 | n.channel), n.key, 100}});
    }
    std::stable_sort(others.begin(), others.end(), [](const TickEvent& x, const TickEvent& y) {
        const bool xOff = x.bytes.size() == 3 && (x.bytes[0] & 0xF0) == 0x90 && x.bytes[2] == 0;
        const bool yOff = y.bytes.size() == 3 && (y.bytes[0] & 0xF0) == 0x90 && y.bytes[2] == 0;
        return std::make_tuple(x.tick, !xOff) < std::make_tuple(y.tick, !yOff);
    });
    std::vector<RawEvent> events;
    uint32_t last = 0;
    uint8_t status = 0;
    for (const TickEvent& e : others) {
        Bytes bytes = e.bytes;
        if (bytes[0] < 0xF0 && bytes[0] == status)
            bytes.erase(bytes.begin());
        else
            status = bytes[0] < 0xF0 ? bytes[0] : 0;
        events.push_back({e.tick - last, bytes});
        last = e.tick;
    }
    return MidiTrack(events);
}

inline TickEvent TempoAt(uint32_t tick, uint32_t microsPerQuarter) {
    return {tick,
            {0xFF, 0x51, 0x03, static_cast<uint8_t>(microsPerQuarter >> 16),
             static_cast<uint8_t>(microsPerQuarter >> 8), static_cast<uint8_t>(microsPerQuarter)}};
}

}  // namespace testsupport
