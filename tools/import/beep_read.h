// beep command lines read into a melody: the options of Linux's `beep` (-f Hz, -l ms,
// -d ms between repeats, -D ms after each, -r repeats, -n or --new for the next tone),
// with its defaults (440 Hz, 200 ms, 100 ms). Leading `beep` words, line continuations,
// comments and commands joined by ';', '&&' or new lines are taken as a shell takes them.
// Tones after MostSourceTones (repeats and silent ones included) are left out.
#pragma once

#include <string>
#include <string_view>

#include "tools/import/melody.h"

namespace importer {

bool ReadBeep(std::string_view text, Melody& melody, std::string& problem);

}  // namespace importer
