/*
 * Reads a MIDI file in two passes over the same bytes. The first pass checks the structure and
 * counts note-ons, so that a channel can be chosen; the second keeps the tempo events and that
 * channel's events and merges the tracks by tick. A single loop then feeds them in order to a
 * clock, the channel's controller state and the note collector, so each note takes the time and
 * bend in effect when its event is reached. Ticks become seconds only in that loop, because a
 * tempo in one track governs the notes of all of them.
 */
#include "tools/import/midi_read.h"

#include <algorithm>
#include <cstddef>

namespace importer {

namespace {

constexpr double DefaultMicrosPerQuarter = 500'000;  // 120 BPM
constexpr int DefaultBendSemitones = 2;

enum class Kind : uint8_t { Tempo, NoteOn, NoteOff, Controller, Bend };

struct Event {
    uint64_t tick;
    Kind kind;
    uint8_t channel;
    uint8_t a, b;
    uint32_t micros;  // tempo events: microseconds per quarter note
};

// A forward cursor. Only Quantity checks bounds itself: before Peek, Byte, Big or Skip the caller
// must have asked Has or Left. As long as that holds, at_ stays within the size and the
// subtraction in Left cannot wrap.
class Bytes {
public:
    explicit Bytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool Has(std::size_t n) const { return bytes_.size() - at_ >= n; }
    std::size_t Left() const { return bytes_.size() - at_; }
    uint8_t Peek() const { return bytes_[at_]; }
    uint8_t Byte() { return bytes_[at_++]; }
    // Most significant byte first, for n up to 4: the bytes 01 E0 give 480.
    uint32_t Big(int n) {
        uint32_t value = 0;
        while (n-- > 0) value = value << 8 | bytes_[at_++];
        return value;
    }
    // A variable-length quantity: at most four bytes of seven bits.
    bool Quantity(uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (!Has(1)) return false;
            const uint8_t b = Byte();
            // The top bit says that another byte follows: 81 48 gives 1 << 7 | 72 = 200.
            value = value << 7 | (b & 0x7F);
            if ((b & 0x80) == 0) return true;
        }
        // A fourth byte that still announces another is refused, which keeps the value within 28
        // bits.
        return false;
    }
    void Skip(std::size_t n) { at_ += n; }
    std::size_t At() const { return at_; }

private:
    std::span<const uint8_t> bytes_;
    std::size_t at_ = 0;
};

struct Header {
    int format = 0;
    int tracks = 0;
    int ticksPerQuarter = 0;    // when timed by the tempo map
    double secondsPerTick = 0;  // when timed by SMPTE frames
};

bool ReadHeader(Bytes& in, Header& header, std::string& problem) {
    if (!in.Has(4) || in.Big(4) != 0x4D546864) {
        problem = "not a MIDI file (no MThd header)";
        return false;
    }
    // Four bytes of length and the six bytes of the three fields read below.
    if (!in.Has(10)) {
        problem = "truncated MIDI header";
        return false;
    }
    const uint32_t length = in.Big(4);
    if (length < 6 || length > in.Left()) {
        problem = "truncated MIDI header";
        return false;
    }
    header.format = static_cast<int>(in.Big(2));
    header.tracks = static_cast<int>(in.Big(2));
    const uint32_t division = in.Big(2);
    // A header may declare more than its six known bytes; the rest is passed over so that the next
    // chunk is read from its own start.
    in.Skip(length - 6);
    if (header.format > 1) {
        problem = "MIDI format " + std::to_string(header.format) + " is not read (formats 0 and 1 are)";
        return false;
    }
    if (division & 0x8000) {
        // The high byte is the frame rate, negated in two's complement: 0xE7 is -25, so 25 frames
        // a second. With 40 ticks a frame, one tick is 1 / (25 * 40) = 0.001 seconds.
        const int frames = -static_cast<int8_t>(division >> 8);
        const int perFrame = static_cast<int>(division & 0xFF);
        if ((frames != 24 && frames != 25 && frames != 29 && frames != 30) || perFrame == 0) {
            problem = "bad SMPTE time division";
            return false;
        }
        // 29 stands for 30 drop-frame: 29.97 frames a second.
        const double framesPerSecond = frames == 29 ? 30000.0 / 1001.0 : frames;
        header.secondsPerTick = 1.0 / (framesPerSecond * perFrame);
    } else {
        // Stays 0 under SMPTE timing, which is how Clock tells the two apart; a file that gives 0
        // here is therefore refused.
        header.ticksPerQuarter = static_cast<int>(division);
        if (header.ticksPerQuarter == 0) {
            problem = "the time division is 0";
            return false;
        }
    }
    return true;
}

// A meta event after its type byte; a tempo goes to `take`. Null, or what is wrong.
template <typename Take>
const char* ReadMeta(Bytes& in, uint64_t tick, bool& ended, Take&& take) {
    if (!in.Has(1)) return "truncated meta event";
    const uint8_t type = in.Byte();
    uint32_t length;
    // Checked against what is left before either branch moves the cursor by it.
    if (!in.Quantity(length) || length > in.Left()) return "truncated meta event";
    if (type == 0x51 && length == 3) {
        const uint32_t micros = in.Big(3);
        // A tempo of 0 would make time stand still, so it is dropped and the previous one stays in
        // force.
        if (micros > 0) take(Event{tick, Kind::Tempo, 0, 0, 0, micros});
    } else {
        in.Skip(length);
    }
    // Type 0x2F is the end of the track; ReadTrack stops there even if bytes remain.
    ended = type == 0x2F;
    return nullptr;
}

// A channel message's data bytes; the kinds the import uses go to `take`.
template <typename Take>
const char* ReadChannelMessage(Bytes& in, uint64_t tick, uint8_t status, Take&& take) {
    const uint8_t kind = status & 0xF0;
    const uint8_t channel = status & 0x0F;
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
    // messages two.
    const int dataBytes = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    if (!in.Has(dataBytes)) return "truncated channel event";
    // The mask keeps the data in 0..127, which NoteCollector relies on when it indexes its 128
    // keys by note.
    const uint8_t a = in.Byte() & 0x7F;
    const uint8_t b = dataBytes == 2 ? in.Byte() & 0x7F : 0;
    switch (kind) {
        case 0x90: take(Event{tick, b == 0 ? Kind::NoteOff : Kind::NoteOn, channel, a, b, 0}); break;
        case 0x80: take(Event{tick, Kind::NoteOff, channel, a, b, 0}); break;
        case 0xB0: take(Event{tick, Kind::Controller, channel, a, b, 0}); break;
        case 0xE0: take(Event{tick, Kind::Bend, channel, a, b, 0}); break;
        default: break;
    }
    return nullptr;
}

// One event after its time, with running status kept in `status`.
template <typename Take>
const char* ReadEvent(Bytes& in, uint64_t tick, uint8_t& status, bool& ended, Take&& take) {
    if (!in.Has(1)) return "truncated event";
    // Only peeked at, because under running status this byte is already the message's first data
    // byte and must stay unread.
    uint8_t first = in.Peek();
    if (first >= 0x80) {
        in.Skip(1);
        if (first < 0xF0) status = first;
    } else if (status == 0) {
        return "data byte without a status";
    } else {
        first = status;
    }
    // Channel messages leave here, so their status survives for the next event.
    if (first < 0xF0) return ReadChannelMessage(in, tick, first, take);
    // SysEx and meta events end running status.
    status = 0;
    if (first == 0xFF) return ReadMeta(in, tick, ended, take);
    // 0xF0 and 0xF7 both hold a length and that many bytes, so they are skipped alike.
    if (first != 0xF0 && first != 0xF7) return "a system message that a file cannot hold";
    uint32_t length;
    if (!in.Quantity(length) || length > in.Left()) return "truncated SysEx event";
    in.Skip(length);
    return nullptr;
}

// Calls `take` for each event that matters to the import, and sets `lastTick`. The
// truncated or malformed track is a failure.
template <typename Take>
bool ReadTrack(Bytes in, int track, uint64_t& lastTick, Take&& take, std::string& problem) {
    uint64_t tick = 0;
    uint8_t status = 0;
    bool ended = false;
    // A track whose bytes run out between events is accepted without an end event; running out
    // inside one is an error.
    while (in.Has(1) && !ended) {
        uint32_t delta;
        const char* wrong = in.Quantity(delta) ? nullptr : "truncated event time";
        tick += delta;
        if (wrong == nullptr) wrong = ReadEvent(in, tick, status, ended, take);
        if (wrong != nullptr) {
            problem = std::string(wrong) + " in track " + std::to_string(track + 1);
            return false;
        }
    }
    // The maximum over the tracks, so the longest one decides where the file ends.
    lastTick = std::max(lastTick, tick);
    return true;
}

// Calls `begin` before each track's first event, which lets EventsOf note where the track's events
// start. The problem text numbers tracks from 1 as they are met, other chunks not counted.
template <typename Take, typename Begin>
bool ReadTracks(std::span<const uint8_t> bytes, Header& header, uint64_t& lastTick, Take&& take, Begin&& begin,
                std::string& problem) {
    Bytes in(bytes);
    if (!ReadHeader(in, header, problem)) return false;
    int track = 0;
    while (in.Has(8)) {
        const uint32_t id = in.Big(4);
        const uint32_t length = in.Big(4);
        if (length > in.Left()) {
            problem = "truncated MIDI file (a chunk runs past its end)";
            return false;
        }
        if (id == 0x4D54726B) {
            begin();
            if (!ReadTrack(Bytes(bytes.subspan(in.At(), length)), track, lastTick, take, problem)) return false;
            ++track;
        }
        // ReadTrack worked on its own cursor over this chunk, so `in` still stands at the chunk's
        // first byte, and a track that ended early is skipped whole.
        in.Skip(length);
    }
    if (track == 0) {
        problem = "the MIDI file has no track";
        return false;
    }
    return true;
}

// Ticks to seconds along the tempo events met so far, in time order.
class Clock {
public:
    explicit Clock(const Header& header) : header_(header) {}
    // Time up to the last tempo event plus the ticks since then at its tempo; `tick` must not lie
    // before that event, or the unsigned difference wraps. At 480 ticks a quarter and 500,000
    // microseconds, tick 960 is 1 second; after a change to 250,000 there, tick 1440 is 1.25.
    double Seconds(uint64_t tick) const {
        if (header_.ticksPerQuarter == 0) return static_cast<double>(tick) * header_.secondsPerTick;
        return seconds_ + static_cast<double>(tick - tick_) * micros_ / (1e6 * header_.ticksPerQuarter);
    }
    void Tempo(uint64_t tick, uint32_t micros) {
        if (header_.ticksPerQuarter == 0) return;
        // Must come first: it still needs the old tick and tempo to close the stretch that ends
        // here.
        seconds_ = Seconds(tick);
        tick_ = tick;
        micros_ = micros;
    }

private:
    const Header& header_;
    uint64_t tick_ = 0;
    double seconds_ = 0;
    double micros_ = DefaultMicrosPerQuarter;
};

// What a channel's controllers and bend have set.
struct ChannelState {
    uint8_t rpnHigh = 127, rpnLow = 127;  // none selected
    double rangeSemitones = DefaultBendSemitones;
    int rangeCents = 0;
    double bendSemitones = 0;
    int bendValue = 8192;

    void Control(uint8_t number, uint8_t value) {
        const bool rangeSelected = rpnHigh == 0 && rpnLow == 0;
        switch (number) {
            case 101: rpnHigh = value; break;
            case 100: rpnLow = value; break;
            case 99:
            // Selecting a non-registered parameter deselects the RPN, so that its data entry is
            // not taken for a bend range.
            case 98: rpnHigh = rpnLow = 127; break;
            case 6:
                if (rangeSelected) rangeSemitones = value + rangeCents / 100.0;
                break;
            case 38:
                if (rangeSelected) {
                    rangeCents = value;
                    // The whole semitones stay and the cents are replaced: a range of 12 with a
                    // value of 50 becomes 12.5.
                    rangeSemitones = static_cast<int>(rangeSemitones) + value / 100.0;
                }
                break;
            default: return;
        }
        // A new range also applies to a bend already held, so the bend is worked out again.
        Bend(bendValue);
    }
    void Bend(int value) {
        bendValue = value;
        // 8192 is the centre: with a range of 2, a value of 12288 gives 4096 / 8192 * 2 = 1
        // semitone up.
        bendSemitones = (value - 8192) / 8192.0 * rangeSemitones;
    }
};

// On a tie the lowest channel wins, and channel 0 is the answer when no channel but the drums has
// notes.
int BusiestChannel(const MidiScore& score) {
    int channel = 0;
    long most = 0;
    for (int c = 0; c < 16; ++c)
        if (c != MidiDrumChannel && score.notesPerChannel[c] > most) {
            most = score.notesPerChannel[c];
            channel = c;
        }
    return channel;
}

// The tempo events and the channel's, in time order: each track is, so they are merged
// pairwise, and events of one tick keep their file order.
std::vector<Event> EventsOf(std::span<const uint8_t> bytes, int channel, Header& header, uint64_t& lastTick) {
    std::vector<Event> events;
    std::vector<std::size_t> trackStarts;
    std::string unused;
    // The result is not looked at, because ReadMidi has already read these same bytes through
    // without a failure.
    ReadTracks(
        bytes, header, lastTick,
        [&](const Event& e) {
            if (e.kind == Kind::Tempo || e.channel == channel) events.push_back(e);
        },
        [&] { trackStarts.push_back(events.size()); }, unused);
    // The end of the last track, so that track t always spans entries t and t + 1.
    trackStarts.push_back(events.size());
    const auto at = [&](std::size_t t) {
        return events.begin() + static_cast<std::ptrdiff_t>(trackStarts[std::min(t, trackStarts.size() - 1)]);
    };
    // Runs double in width: five tracks merge as 0 with 1 and 2 with 3, then 0-1 with 2-3, then
    // those four with the last, where `at` clamps the missing end. The merge is stable, so a tempo
    // in an earlier track precedes a note of the same tick in a later one.
    for (std::size_t width = 1; width + 1 < trackStarts.size(); width *= 2)
        for (std::size_t t = 0; t + width + 1 < trackStarts.size(); t += 2 * width)
            std::inplace_merge(at(t), at(t + width), at(t + 2 * width),
                               [](const Event& x, const Event& y) { return x.tick < y.tick; });
    return events;
}

// The notes of the events, as they start and end on the clock.
class NoteCollector {
public:
    explicit NoteCollector(std::vector<MidiNote>& notes) : notes_(notes) {}
    void Change(const Event& e, double at, double bendSemitones) {
        Held& key = held_[e.a];
        // A second note-on of a held key ends the first note and starts a new one. A note-off for
        // a key not held adds nothing, and neither does a note of no length.
        if (key.on && at > key.start) notes_.push_back({key.start, at, key.note, key.started});
        key.on = e.kind == Kind::NoteOn;
        key.start = at;
        // The bend is fixed at the start of the note; later bends leave a held note as it is.
        key.note = e.a + bendSemitones;
        // Counts even a note that is later dropped for having no length, so the numbers may have
        // gaps.
        if (key.on) key.started = started_++;
    }
    // Those still held end together, in the order they started.
    void End(double at) {
        std::vector<const Held*> still;
        for (const Held& key : held_)
            if (key.on && at > key.start) still.push_back(&key);
        // The keys were gathered in order of pitch. They share one end, no earlier than any before
        // it, so the list stays in order of end.
        std::sort(still.begin(), still.end(), [](const Held* x, const Held* y) { return x->started < y->started; });
        for (const Held* key : still) notes_.push_back({key->start, at, key->note, key->started});
    }

private:
    struct Held {
        bool on = false;
        double start = 0, note = 0;
        uint32_t started = 0;
    };
    std::vector<MidiNote>& notes_;
    std::array<Held, 128> held_{};
    uint32_t started_ = 0;
};

}  // namespace

bool ReadMidi(std::span<const uint8_t> bytes, int channel, MidiScore& score, std::string& problem) {
    score = MidiScore{};
    Header header;
    uint64_t lastTick = 0;
    // First the counts, to choose the channel; then the events of that channel alone.
    if (!ReadTracks(
            bytes, header, lastTick,
            [&score](const Event& e) {
                if (e.kind == Kind::NoteOn) ++score.notesPerChannel[e.channel];
            },
            [] {}, problem))
        return false;
    score.channel = channel >= 0 ? channel : BusiestChannel(score);
    lastTick = 0;
    const std::vector<Event> events = EventsOf(bytes, score.channel, header, lastTick);

    Clock clock(header);
    ChannelState state;
    NoteCollector notes(score.notes);
    for (const Event& e : events) {
        switch (e.kind) {
            case Kind::Tempo: clock.Tempo(e.tick, e.micros); break;
            case Kind::Controller: state.Control(e.a, e.b); break;
            // The second data byte holds the high seven bits: 64 and 0 give 8192, the centre.
            case Kind::Bend: state.Bend(e.b << 7 | e.a); break;
            case Kind::NoteOn:
            case Kind::NoteOff: notes.Change(e, clock.Seconds(e.tick), state.bendSemitones); break;
        }
    }
    // Taken after the loop, when all tempo changes are in the clock, and from the last tick of any
    // track, not only of the chosen channel.
    score.end = clock.Seconds(lastTick);
    notes.End(score.end);
    return true;
}

}  // namespace importer
