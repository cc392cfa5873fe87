// An RTTTL ringtone read into a melody: "name:d=N,o=N,b=N:note,note,...", the settings
// in any order or left out, the whole settings section too. A note is
// [duration] letter [#] [octave] [.], the dot before or after the octave; "p" is a pause
// and "h" another name for B. Spaces and letter case do not matter.
#pragma once

#include <string>
#include <string_view>

#include "tools/import/melody.h"

namespace importer {

// False, with the reason in `problem` (a malformed note named, with its place), when
// the text is not such a ringtone.
bool ReadRtttl(std::string_view text, Melody& melody, std::string& problem);

}  // namespace importer
