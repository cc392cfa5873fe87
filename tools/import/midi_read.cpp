#include "tools/import/midi_read.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string_view>

namespace importer {

namespace {

constexpr double DefaultMicrosPerQuarter = 500'000;  // 120 BPM
constexpr int DefaultBendSemitones = 2;

enum class Kind : uint8_t { Tempo, NoteOn, NoteOff, Controller, Bend, Program, TrackName, InstrumentName, TrackEnd };

struct Event {
    uint64_t tick;
    Kind kind;
    uint8_t channel;
    uint8_t a, b;
    uint32_t micros = 0;    // tempo events: microseconds per quarter note
    std::string_view text;  // names, as the file holds them
    int track = 0;          // counted from 0
};

using Warnings = std::vector<std::string>;

class Bytes {
public:
    explicit Bytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool Has(std::size_t n) const { return bytes_.size() - at_ >= n; }
    std::size_t Left() const { return bytes_.size() - at_; }
    uint8_t Peek() const { return bytes_[at_]; }
    uint8_t Byte() { return bytes_[at_++]; }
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
            value = value << 7 | (b & 0x7F);
            if ((b & 0x80) == 0) return true;
        }
        return false;
    }
    void Skip(std::size_t n) { at_ += n; }
    std::size_t At() const { return at_; }
    std::string_view Text(std::size_t n) const { return {reinterpret_cast<const char*>(bytes_.data() + at_), n}; }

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

// A meta event after its type byte; a tempo and names go to `take`. Null, or what is wrong.
template <typename Take>
const char* ReadMeta(Bytes& in, uint64_t tick, int track, bool& ended, Take&& take, Warnings& warnings) {
    if (!in.Has(1)) return "truncated meta event";
    const uint8_t type = in.Byte();
    uint32_t length;
    if (!in.Quantity(length) || length > in.Left()) return "truncated meta event";
    if (type == 0x51 && length == 3) {
        const uint32_t micros = in.Big(3);
        if (micros > 0)
            take(Event{tick, Kind::Tempo, 0, 0, 0, micros, {}});
        else
            warnings.push_back("a tempo of 0 in track " + std::to_string(track + 1) +
                               " is ignored: the tempo before it holds");
        return nullptr;
    }
    if (type == 0x03 || type == 0x04)
        take(Event{tick, type == 0x03 ? Kind::TrackName : Kind::InstrumentName, 0, 0, 0, 0, in.Text(length)});
    in.Skip(length);
    ended = type == 0x2F;
    return nullptr;
}

// A channel message's data bytes; the kinds the import uses go to `take`.
template <typename Take>
const char* ReadChannelMessage(Bytes& in, uint64_t tick, uint8_t status, Take&& take) {
    const uint8_t kind = status & 0xF0;
    const uint8_t channel = status & 0x0F;
    const int dataBytes = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    if (!in.Has(dataBytes)) return "truncated channel event";
    const uint8_t a = in.Byte() & 0x7F;
    const uint8_t b = dataBytes == 2 ? in.Byte() & 0x7F : 0;
    switch (kind) {
        case 0x90: take(Event{tick, b == 0 ? Kind::NoteOff : Kind::NoteOn, channel, a, b, 0, {}}); break;
        case 0x80: take(Event{tick, Kind::NoteOff, channel, a, b, 0, {}}); break;
        case 0xB0: take(Event{tick, Kind::Controller, channel, a, b, 0, {}}); break;
        case 0xC0: take(Event{tick, Kind::Program, channel, a, 0, 0, {}}); break;
        case 0xE0: take(Event{tick, Kind::Bend, channel, a, b, 0, {}}); break;
        default: break;
    }
    return nullptr;
}

// One event after its time, with running status kept in `status`. Meta and SysEx events
// leave it as it was, as common readers do, though the standard ends it there.
template <typename Take>
const char* ReadEvent(Bytes& in, uint64_t tick, int track, uint8_t& status, bool& ended, Take&& take,
                      Warnings& warnings) {
    if (!in.Has(1)) return "truncated event";
    uint8_t first = in.Peek();
    if (first >= 0x80) {
        in.Skip(1);
        if (first < 0xF0) status = first;
    } else if (status == 0) {
        return "data byte without a status";
    } else {
        first = status;
    }
    if (first < 0xF0) return ReadChannelMessage(in, tick, first, take);
    if (first == 0xFF) return ReadMeta(in, tick, track, ended, take, warnings);
    if (first != 0xF0 && first != 0xF7) return "a system message that a file cannot hold";
    uint32_t length;
    if (!in.Quantity(length) || length > in.Left()) return "truncated SysEx event";
    in.Skip(length);
    return nullptr;
}

// Calls `take` for each event that matters to the import, and sets `lastTick`. A track
// that breaks off (a malformed event, or its bytes cut short) is read up to there: what
// went wrong, or null.
template <typename Take>
const char* ReadTrack(Bytes in, int track, uint64_t& lastTick, Take&& take, Warnings& warnings) {
    uint64_t tick = 0;
    uint8_t status = 0;
    bool ended = false;
    const char* wrong = nullptr;
    while (in.Has(1) && !ended && wrong == nullptr) {
        uint32_t delta;
        if (!in.Quantity(delta)) {
            wrong = "truncated event time";
            break;
        }
        tick += delta;
        wrong = ReadEvent(in, tick, track, status, ended, take, warnings);
    }
    lastTick = std::max(lastTick, tick);
    take(Event{tick, Kind::TrackEnd, 0, 0, 0, 0, {}});
    return wrong;
}

// The standard MIDI file inside a RIFF RMID file (its "data" chunk), or the bytes as they are.
std::span<const uint8_t> Unwrapped(std::span<const uint8_t> bytes) {
    const auto id = [&bytes](std::size_t at, const char* name) {
        return bytes.size() >= at + 4 && std::string_view(reinterpret_cast<const char*>(bytes.data() + at), 4) == name;
    };
    if (!id(0, "RIFF") || !id(8, "RMID")) return bytes;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::size_t length =
            bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | static_cast<std::size_t>(bytes[at + 7]) << 24;
        const std::size_t body = at + 8;
        if (id(at, "data")) return bytes.subspan(body, std::min(length, bytes.size() - body));
        at = body + length + (length & 1);
    }
    return bytes;
}

bool IsChunkId(uint32_t id) {
    for (int shift = 24; shift >= 0; shift -= 8)
        if (!std::isprint(static_cast<int>(id >> shift & 0xFF))) return false;
    return true;
}

// Every track counts, in the order the file holds them, whether or not it is `wanted`;
// one that is not is passed over unread.
template <typename Take, typename Begin, typename Wanted>
bool ReadTracks(std::span<const uint8_t> bytes, Header& header, uint64_t& lastTick, Take&& take, Begin&& begin,
                Wanted&& wanted, std::string& problem, Warnings& warnings) {
    Bytes in(bytes);
    if (!ReadHeader(in, header, problem)) return false;
    int track = 0;
    while (in.Has(8)) {
        const std::size_t at = in.At();
        const uint32_t id = in.Big(4);
        uint32_t length = in.Big(4);
        const bool isTrack = id == 0x4D54726B;
        if (!IsChunkId(id) || (!isTrack && length > in.Left())) {
            in = Bytes(bytes.subspan(at));
            break;
        }
        const bool cut = length > in.Left();
        if (cut) length = static_cast<uint32_t>(in.Left());
        if (!wanted(track)) {
            ++track;
            in.Skip(length);
            continue;
        }
        begin();
        const auto tagged = [&take, track](Event e) {
            e.track = track;
            take(e);
        };
        const char* wrong = ReadTrack(Bytes(bytes.subspan(in.At(), length)), track, lastTick, tagged, warnings);
        if (cut)
            warnings.push_back("track " + std::to_string(track + 1) + " is cut short: what it holds up to the end " +
                               "of the file is read");
        else if (wrong != nullptr)
            warnings.push_back(std::string(wrong) + " in track " + std::to_string(track + 1) +
                               ": the rest of the track is skipped");
        ++track;
        in.Skip(length);
    }
    if (in.Left() > 0 && track > 0)
        warnings.push_back(std::to_string(in.Left()) + " bytes after the last track are ignored");
    if (track == 0) {
        problem = "the MIDI file has no track";
        return false;
    }
    if (track != header.tracks)
        warnings.push_back("the header counts " + std::to_string(header.tracks) + " track(s); the file holds " +
                           std::to_string(track));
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

// Whether a track or instrument name says that it holds the tune.
bool SaysMelody(std::string_view name) {
    static constexpr std::string_view Words[] = {"melody", "solo", "lead", "vocal", "voice", "tune", "theme"};
    std::string word;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && std::isalpha(static_cast<unsigned char>(name[i]))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
            continue;
        }
        if (std::find(std::begin(Words), std::end(Words), word) != std::end(Words)) return true;
        word.clear();
    }
    return false;
}

// The channel messages that a reading of one channel keeps.
bool IsKept(Kind kind) {
    return kind == Kind::NoteOn || kind == Kind::NoteOff || kind == Kind::Controller || kind == Kind::Bend;
}

// What a second reading needs to know of a track: whether it changes the tempo, and the
// channels whose kept messages it holds (one bit each).
struct TrackUse {
    bool tempo = false;
    uint16_t channels = 0;
};

// Counts each channel's notes, chords and range, and gives it the names of the tracks its
// notes are in. A note is in a chord when it is struck while another of the channel's
// notes sounds, within a sixteenth of a beat of the last one struck (30 ms where SMPTE
// times the file): a note held over into the next, as sequencers often write a line, is
// no chord.
class Survey {
public:
    Survey(MidiScore& score, const Header& header) : score_(score), header_(header) {}
    void Take(const Event& e) {
        ChannelSummary& c = score_.channels[e.channel];
        if (tracks_.size() <= static_cast<std::size_t>(e.track)) tracks_.resize(static_cast<std::size_t>(e.track) + 1);
        TrackUse& track = tracks_[static_cast<std::size_t>(e.track)];
        if (IsKept(e.kind)) {
            track.channels |= static_cast<uint16_t>(1u << e.channel);
            ++kept_[e.channel];
        }
        if (e.kind == Kind::Tempo) {
            track.tempo = true;
            ++tempi_;
        }
        switch (e.kind) {
            case Kind::TrackName: name_ = e.text; break;
            case Kind::InstrumentName: instrument_ = e.text; break;
            case Kind::Program:
                if (c.program < 0) c.program = e.a;
                break;
            case Kind::NoteOn:
                if (!held_[e.channel][e.a]) {
                    if (sounding_[e.channel] > 0 && e.tick - lastStruck_[e.channel] <= ChordTicks()) ++c.chorded;
                    lastStruck_[e.channel] = e.tick;
                    ++sounding_[e.channel];
                    held_[e.channel][e.a] = true;
                }
                ++c.notes;
                c.pitchSum += e.a;
                c.lowest = std::min<int>(c.lowest, e.a);
                c.highest = std::max<int>(c.highest, e.a);
                used_[e.channel] = true;
                break;
            case Kind::NoteOff:
                if (held_[e.channel][e.a]) --sounding_[e.channel];
                held_[e.channel][e.a] = false;
                break;
            default: break;
        }
    }
    // Before each track and after the last: the names go to the channels the track used.
    void EndTrack() {
        for (int channel = 0; channel < 16; ++channel) {
            if (!used_[channel]) continue;
            ChannelSummary& c = score_.channels[channel];
            if (!name_.empty()) c.trackNames.emplace_back(name_);
            if (!instrument_.empty()) c.instrumentNames.emplace_back(instrument_);
        }
        name_ = instrument_ = {};
        used_ = {};
        sounding_ = {};
        held_ = {};
        lastStruck_ = {};
    }

    const std::vector<TrackUse>& Tracks() const { return tracks_; }
    // At most the events that a reading of `channel` keeps: its own, the tempo events and
    // the track ends.
    std::size_t KeptFor(int channel) const {
        return kept_[static_cast<std::size_t>(channel)] + tempi_ + tracks_.size();
    }

private:
    uint64_t ChordTicks() const {
        if (header_.ticksPerQuarter > 0) return static_cast<uint64_t>(header_.ticksPerQuarter / 16);
        return static_cast<uint64_t>(0.03 / header_.secondsPerTick);
    }

    MidiScore& score_;
    const Header& header_;
    std::string_view name_, instrument_;
    std::array<uint64_t, 16> lastStruck_{};
    std::array<bool, 16> used_{};
    std::array<int, 16> sounding_{};
    std::array<std::array<bool, 128>, 16> held_{};
    std::vector<TrackUse> tracks_;
    std::array<std::size_t, 16> kept_{};
    std::size_t tempi_ = 0;
};

// The tempo events and the channel's, in time order, read from the tracks that hold any:
// each track is in order, so they are merged pairwise, and events of one tick keep their
// file order.
std::vector<Event> EventsOf(std::span<const uint8_t> bytes, int channel, Header& header, const Survey& survey) {
    std::vector<Event> events;
    events.reserve(survey.KeptFor(channel));
    std::vector<std::size_t> trackStarts;
    const std::vector<TrackUse>& tracks = survey.Tracks();
    const auto wanted = [&tracks, channel](int track) {
        const auto t = static_cast<std::size_t>(track);
        return t < tracks.size() && (tracks[t].tempo || (tracks[t].channels >> channel & 1) != 0);
    };
    std::string unused;
    Warnings told;          // in the first reading
    uint64_t lastTick = 0;  // of the tracks read; the first reading has it for all
    ReadTracks(
        bytes, header, lastTick,
        [&](const Event& e) {
            if (e.kind == Kind::Tempo || e.kind == Kind::TrackEnd || (e.channel == channel && IsKept(e.kind)))
                events.push_back(e);
        },
        [&] { trackStarts.push_back(events.size()); }, wanted, unused, told);
    trackStarts.push_back(events.size());
    const auto at = [&](std::size_t t) {
        return events.begin() + static_cast<std::ptrdiff_t>(trackStarts[std::min(t, trackStarts.size() - 1)]);
    };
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
        if (key.on && at > key.start) notes_.push_back({key.start, at, key.note, key.started});
        key.on = e.kind == Kind::NoteOn;
        key.start = at;
        key.note = e.a + bendSemitones;
        if (key.on) key.started = started_++;
        key.track = e.track;
    }
    // A note never released ends where the channel's next note starts, or at the end of its
    // track if that comes first (`trackEnds`, in seconds); those that end together, in the
    // order they started. How many there were.
    int End(const std::vector<double>& trackEnds) {
        const auto endOf = [&trackEnds](const Held& key) {
            return static_cast<std::size_t>(key.track) < trackEnds.size() ? trackEnds[key.track] : key.start;
        };
        std::vector<const Held*> still;
        for (const Held& key : held_)
            if (key.on && endOf(key) > key.start) still.push_back(&key);
        std::sort(still.begin(), still.end(), [](const Held* x, const Held* y) { return x->started < y->started; });
        std::vector<double> starts;
        for (const MidiNote& n : notes_) starts.push_back(n.start);
        for (const Held* key : still) starts.push_back(key->start);
        std::sort(starts.begin(), starts.end());
        for (const Held* key : still) {
            const auto next = std::upper_bound(starts.begin(), starts.end(), key->start);
            const double end = next == starts.end() ? endOf(*key) : std::min(*next, endOf(*key));
            notes_.push_back({key->start, end, key->note, key->started});
        }
        std::stable_sort(notes_.begin(), notes_.end(),
                         [](const MidiNote& x, const MidiNote& y) { return x.end < y.end; });
        return static_cast<int>(still.size());
    }

private:
    struct Held {
        bool on = false;
        double start = 0, note = 0;
        uint32_t started = 0;
        int track = 0;
    };
    std::vector<MidiNote>& notes_;
    std::array<Held, 128> held_{};
    uint32_t started_ = 0;
};

}  // namespace

int MelodyChannel(const MidiScore& score, bool& byName) {
    byName = false;
    int named = -1, most = 0;
    for (int c = 0; c < 16; ++c) {
        const ChannelSummary& channel = score.channels[c];
        if (c == MidiDrumChannel || channel.notes == 0) continue;
        most = std::max<int>(most, static_cast<int>(channel.notes));
        const auto says = [](const std::vector<std::string>& names) {
            return std::any_of(names.begin(), names.end(), [](const std::string& n) { return SaysMelody(n); });
        };
        if ((says(channel.trackNames) || says(channel.instrumentNames)) &&
            (named < 0 || channel.notes > score.channels[named].notes))
            named = c;
    }
    if (named >= 0) {
        byName = true;
        return named;
    }
    int best = -1;
    double bestScore = 0;
    for (int c = 0; c < 16; ++c) {
        const ChannelSummary& channel = score.channels[c];
        if (c == MidiDrumChannel || channel.notes == 0 || 4 * channel.notes < most) continue;
        const double notes = static_cast<double>(channel.notes);
        const double value = channel.pitchSum / notes - 24.0 * static_cast<double>(channel.chorded) / notes;
        if (best < 0 || value > bestScore) {
            best = c;
            bestScore = value;
        }
    }
    return best;
}

bool ReadMidi(std::span<const uint8_t> bytes, int channel, MidiScore& score, std::string& problem) {
    score = MidiScore{};
    bytes = Unwrapped(bytes);
    Header header;
    uint64_t lastTick = 0;
    // First what each channel holds, to choose one; then the events of that channel alone.
    Survey survey(score, header);
    if (!ReadTracks(
            bytes, header, lastTick, [&survey](const Event& e) { survey.Take(e); }, [&survey] { survey.EndTrack(); },
            [](int) { return true; }, problem, score.warnings))
        return false;
    survey.EndTrack();
    long notes = 0;
    for (const ChannelSummary& c : score.channels) notes += c.notes;
    // A file that broke off before its first note holds nothing to go by.
    if (notes == 0 && !score.warnings.empty()) {
        problem = score.warnings.front();
        return false;
    }
    score.channel = channel >= 0 ? channel : std::max(MelodyChannel(score, score.namedMelody), 0);
    const std::vector<Event> events = EventsOf(bytes, score.channel, header, survey);

    Clock clock(header);
    ChannelState state;
    NoteCollector collected(score.notes);
    std::vector<double> trackEnds;
    for (const Event& e : events) {
        switch (e.kind) {
            case Kind::Tempo: clock.Tempo(e.tick, e.micros); break;
            case Kind::TrackEnd:
                if (trackEnds.size() <= static_cast<std::size_t>(e.track)) trackEnds.resize(e.track + 1, 0);
                trackEnds[e.track] = clock.Seconds(e.tick);
                break;
            case Kind::Controller: state.Control(e.a, e.b); break;
            case Kind::Bend: state.Bend(e.b << 7 | e.a); break;
            case Kind::NoteOn:
            case Kind::NoteOff: collected.Change(e, clock.Seconds(e.tick), state.bendSemitones); break;
            default: break;
        }
    }
    score.end = clock.Seconds(lastTick);
    const int stuck = collected.End(trackEnds);
    if (stuck > 0)
        score.warnings.push_back(std::to_string(stuck) + " note(s) never released: each ends where the next note " +
                                 "of the channel starts, or with its track");
    return true;
}

}  // namespace importer
