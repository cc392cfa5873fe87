// A MIDI file's channels as tonquill-import shows them: the one it read, and --list.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/import/midi_read.h"

namespace importer {

// "channel 4: 312 notes, C4 to A5, 2 % in chords, Flute, track "Solo"".
std::string ChannelLine(const std::array<ChannelSummary, 16>& channels, int channel);
// One line for each channel with notes, the one the import reads marked.
std::vector<std::string> ChannelList(const std::array<ChannelSummary, 16>& channels, int read);
// Which channel was read, and why: by its name, as the likeliest melody, or as asked.
std::string ChannelRead(const std::array<ChannelSummary, 16>& channels, int channel, bool asked, bool byName);

}  // namespace importer
