/*
 * Puts what a MIDI file's channels hold into words. ChannelLine describes one channel, and
 * ChannelList and ChannelRead both build on it, so a channel reads the same in either. Channel
 * indices count from 0 and become 1 to 16 only in the text.
 */
#include "tools/channel_list.h"

#include <cmath>

#include "tools/import/general_midi.h"
#include "tools/import/shown_text.h"
#include "tools/pitch.h"

namespace importer {

namespace {

// Brings its own leading comma, so callers append it without a check: names A and B give , tracks
// "A", "B" and an empty list gives nothing.
std::string Names(const std::vector<std::string>& names, const char* one, const char* many) {
    if (names.empty()) return {};
    std::string text = std::string(", ") + (names.size() == 1 ? one : many);
    for (std::size_t i = 0; i < names.size(); ++i) text += (i == 0 ? " \"" : ", \"") + ShownText(names[i]) + "\"";
    return text;
}

}  // namespace

std::string ChannelLine(const std::array<ChannelSummary, 16>& channels, int channel) {
    const ChannelSummary& c = channels[channel];
    // The check avoids dividing by zero; 1 chorded note of 8 is 12.5 %, shown as 13.
    const long chords = c.notes > 0 ? std::lround(100.0 * static_cast<double>(c.chorded) / c.notes) : 0;
    std::string line = "channel " + std::to_string(channel + 1) + (channel == MidiDrumChannel ? " (drums)" : "") +
                       ": " + std::to_string(c.notes) + (c.notes == 1 ? " note" : " notes");
    if (c.notes > 0)
        line += ", " + exporter::NoteName(c.lowest) + " to " + exporter::NoteName(c.highest) + ", " +
                std::to_string(chords) + " % in chords";
    if (c.program >= 0 && channel != MidiDrumChannel) line += std::string(", ") + InstrumentName(c.program);
    return line + Names(c.trackNames, "track", "tracks") + Names(c.instrumentNames, "instrument", "instruments");
}

std::vector<std::string> ChannelList(const std::array<ChannelSummary, 16>& channels, int read) {
    std::vector<std::string> lines;
    // A channel without notes gets no line, even when it is the one read.
    for (int c = 0; c < 16; ++c)
        if (channels[c].notes > 0) lines.push_back(ChannelLine(channels, c) + (c == read ? " (read by default)" : ""));
    return lines;
}

std::string ChannelRead(const std::array<ChannelSummary, 16>& channels, int channel, bool asked, bool byName) {
    const char* why = asked ? "as asked" : byName ? "its name says melody" : "the likeliest melody";
    return "read MIDI " + ChannelLine(channels, channel) + " (" + why + "); --list shows every channel";
}

}  // namespace importer
