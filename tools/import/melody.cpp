/*
 * Turns a MIDI note number into hertz: 81 gives 880.
 */
#include "tools/import/melody.h"

#include <cmath>

namespace importer {

double FrequencyOfNote(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }

}  // namespace importer
