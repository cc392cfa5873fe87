// The recorder's playback as one command line of Linux's `beep`: each tone with its
// exact length, the silence after it (the break before the next slot, and rests) as its
// delay. beep cannot begin with silence, so the line starts at the first tone.
#pragma once

#include <string>

#include "tools/import/schedule.h"

namespace exporter {

// "beep -f 440 -l 500 -D 30 -n -f ...", with a new line; empty when no slot holds a tone.
std::string BeepLine(const Schedule& schedule);

}  // namespace exporter
