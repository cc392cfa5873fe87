// Saves tunes over one file in a loop, through the recorder's own SaveTune, until it is
// killed: the process that the kill-a-save test kills. Saves the tune of `count` events
// numbered `first` upwards and the one numbered `second` upwards, in turn; says "saving"
// on stdout once the first save is done.
//
// Usage: save_loop FILE FIRST SECOND COUNT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/shell_state.h"
#include "tune/note_table.h"
#include "tunefile/tune_file.h"
#include "tunefile/tune_format.h"

namespace {

void SetTune(int first, int count) {
    for (int k = 0; k <= MaxNoteIndex; ++k) Notes[k] = NoteEvent{0, 0};
    for (int k = 0; k < count; ++k)
        Notes[k] = NoteEvent{static_cast<uint16_t>(first + k), static_cast<uint16_t>(100 + first + k)};
    NoteCount = static_cast<int16_t>(count);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    const std::string file = argv[1];
    const int first = std::atoi(argv[2]);
    const int second = std::atoi(argv[3]);
    const int count = std::atoi(argv[4]);
    if (count < 1 || count > MaxNoteIndex) return 2;
    std::memcpy(HeaderBuffer, FileMagic, FileMagicLength);
    for (bool told = false;; told = true) {
        SetTune(first, count);
        SaveTune(file);
        if (!told) {
            std::puts("saving");
            std::fflush(stdout);
        }
        SetTune(second, count);
        SaveTune(file);
    }
}
