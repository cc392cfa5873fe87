/*
 * Cuts the text at its colons, reads the settings, then lays the notes end to end by adding up
 * their lengths. Settings come first because they supply the length, octave and tempo a note
 * leaves out. Each piece carries its place in the text through the splitting, so a problem can be
 * reported by character.
 */
#include "tools/import/rtttl_read.h"

#include <algorithm>
#include <cctype>

#include "tools/import/decimal.h"
#include "tools/import/rtttl_notes.h"
#include "tools/import/shown_text.h"

namespace importer {

namespace {

constexpr long MostBeats = 9999;

// A piece of the text with the place it starts at, counted from 1.
struct Piece {
    std::string_view text;
    std::size_t place;
};

// Gives at least one piece, and an empty one between neighbouring separators: "a,,b" at place 1
// gives "a" at 1, "" at 3 and "b" at 4.
std::vector<Piece> Split(Piece whole, char by) {
    std::vector<Piece> pieces;
    std::size_t from = 0;
    while (true) {
        const std::size_t to = whole.text.find(by, from);
        pieces.push_back({whole.text.substr(from, to - from), whole.place + from});
        if (to == std::string_view::npos) return pieces;
        from = to + 1;
    }
}

// Without spaces, in lower case.
std::string Squeezed(std::string_view text) {
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsDuration(long value) {
    return std::find(std::begin(RtttlDurations), std::end(RtttlDurations), value) != std::end(RtttlDurations);
}

struct Settings {
    long duration = RtttlDefaultDuration;
    long octave = RtttlDefaultOctave;
    long beats = RtttlDefaultBeats;
};

bool ReadSettings(Piece section, Settings& settings, std::string& problem) {
    // An empty section keeps all the defaults; an empty item between commas in a filled one is
    // malformed.
    if (Squeezed(section.text).empty()) return true;
    for (const Piece& item : Split(section, ',')) {
        const std::string setting = Squeezed(item.text);
        const std::string where = " at character " + std::to_string(item.place);
        long value = 0;
        // The size is tested first, since the other two tests need the second character and what
        // follows it.
        if (setting.size() < 3 || setting[1] != '=' || !ReadWhole(std::string_view(setting).substr(2), value)) {
            problem = "malformed setting \"" + ShownText(setting) + "\"" + where + " (d=, o= or b= and a number)";
            return false;
        }
        // A setting given twice takes its last value.
        if (setting[0] == 'd' && IsDuration(value))
            settings.duration = value;
        else if (setting[0] == 'o' && value >= RtttlLowestOctave && value <= RtttlHighestOctave)
            settings.octave = value;
        else if (setting[0] == 'b' && value >= 1 && value <= MostBeats)
            settings.beats = value;
        else {
            problem = "bad setting \"" + ShownText(setting) + "\"" + where +
                      " (d is 1, 2, 4, 8, 16 or 32; o is 0 to 9; b is 1 to 9999)";
            return false;
        }
    }
    return true;
}

// The semitone of a letter above C, or -1 for a pause, -2 for no note letter.
int SemitoneOf(char letter) {
    switch (letter) {
        case 'c': return 0;
        case 'd': return 2;
        case 'e': return 4;
        case 'f': return 5;
        case 'g': return 7;
        case 'a': return 9;
        case 'b':
        case 'h': return 11;
        case 'p': return -1;
        default: return -2;
    }
}

struct Note {
    double seconds;
    double hz;  // 0 for a pause
};

// Reads length, letter, sharp, dot and octave in that order, with the dot also allowed after the
// octave. At 120 beats "8a#5." lasts 240 / (120 * 8) * 1.5 = 0.375 seconds and is note 12 * 6 + 9
// + 1 = 82, about 932 Hz.
bool ReadNote(const std::string& note, const Settings& settings, Note& out) {
    std::size_t at = 0;
    long duration = settings.duration;
    std::size_t digits = 0;
    while (at + digits < note.size() && std::isdigit(static_cast<unsigned char>(note[at + digits]))) ++digits;
    if (digits > 0) {
        if (!ReadWhole(std::string_view(note).substr(at, digits), duration) || !IsDuration(duration)) return false;
        at += digits;
    }
    // Empty, or a length with no letter after it.
    if (at == note.size()) return false;
    const int semitone = SemitoneOf(note[at++]);
    if (semitone == -2) return false;
    int sharp = 0;
    // A pause takes no sharp: in "p#" the sign stays unread and the note fails at the end.
    if (at < note.size() && note[at] == '#' && semitone >= 0) {
        sharp = 1;
        ++at;
    }
    bool dotted = false;
    if (at < note.size() && note[at] == '.') {
        dotted = true;
        ++at;
    }
    long octave = settings.octave;
    if (at < note.size() && std::isdigit(static_cast<unsigned char>(note[at]))) octave = note[at++] - '0';
    // One dot at most, so "c.5." is refused for the one left over.
    if (!dotted && at < note.size() && note[at] == '.') {
        dotted = true;
        ++at;
    }
    if (at != note.size()) return false;
    out.seconds = RtttlSeconds(static_cast<int>(duration), dotted, static_cast<double>(settings.beats));
    // Octave 4 starts at note 60, which puts its a at 69. A sharp b simply runs on into the next
    // octave's c.
    out.hz = semitone < 0 ? 0 : FrequencyOfNote(12.0 * (octave + 1) + semitone + sharp);
    return true;
}

}  // namespace

bool ReadRtttl(std::string_view text, Melody& melody, std::string& problem) {
    melody = Melody{};
    // A UTF-8 byte order mark is dropped before places are counted, so character 1 is the first
    // one after it.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const std::vector<Piece> sections = Split({text, 1}, ':');
    Piece settingsSection{{}, 1}, notesSection{};
    if (sections.size() == 3) {
        settingsSection = sections[1];
        notesSection = sections[2];
    } else if (sections.size() == 2) {
        // "name:notes", or "d=4,o=5,b=90:notes" with no name.
        if (sections[0].text.find('=') != std::string_view::npos) settingsSection = sections[0];
        // Without an '=' the first of two sections is taken as a name and the defaults stay.
        notesSection = sections[1];
    } else {
        problem = sections.size() < 2 ? "not an RTTTL ringtone (no \"name:settings:notes\")"
                                      : "not one RTTTL ringtone (more than two ':')";
        return false;
    }
    Settings settings;
    if (!ReadSettings(settingsSection, settings, problem)) return false;
    const std::vector<Piece> notes = Split(notesSection, ',');
    double at = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // An empty note anywhere but at the end is malformed, and so is a notes section with
        // nothing in it.
        const std::string note = Squeezed(notes[i].text);
        // A comma after the last note leaves nothing behind it.
        if (note.empty() && i + 1 == notes.size() && i > 0) break;
        Note read;
        if (!ReadNote(note, settings, read)) {
            problem = "malformed note " + std::to_string(i + 1) + " \"" + ShownText(note) + "\" at character " +
                      std::to_string(notes[i].place);
            return false;
        }
        // A pause adds no tone but still moves the time on. So do notes past the limit, which
        // keeps the melody's end at the full length of the ringtone.
        if (read.hz > 0 && melody.tones.size() < MostSourceTones)
            melody.tones.push_back({at, at + read.seconds, read.hz});
        at += read.seconds;
    }
    melody.end = at;
    return true;
}

}  // namespace importer
