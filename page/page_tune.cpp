// The page's controls and the program's tune: the tune in memory as the download and share
// controls take it, byte for byte what a save writes (the same encoder on the same note
// table), and a chosen file offered to the program as one named on its command line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/tune_request.h"
#include "shell/shell_state.h"
#include "tools/import/import_tune.h"
#include "tune/note_table.h"
#include "tunefile/tune_format.h"

namespace {
uint8_t bytes[MaxTuneFileBytes];
std::size_t size = 0;
std::vector<uint8_t> imported;
std::string note;
}  // namespace

extern "C" {

// Encodes the tune now; PageTuneSize then gives the length.
const uint8_t* PageTuneBytes() {
    size = EncodeTune(HeaderBuffer, Notes, NoteCount, bytes);
    return bytes;
}

std::size_t PageTuneSize() { return size; }

// What a tune file starts with, for the controls to tell a tune from other files.
const char* PageTuneSignature() { return FileMagic; }

// The name the tune was opened or saved under; empty when it has none yet.
const char* PageTuneName() { return FileName.c_str(); }

// A MIDI file, RTTTL ringtone or beep command line chosen on the page, made a tune file
// as tonquill-import makes it with its defaults; nullptr when it is none of them.
// PageImportSize then gives the length, and PageImportNote why it was refused or what the
// import warns of (a cut at 600 events, tones too short), as the companion says them.
const uint8_t* PageImport(const uint8_t* source, std::size_t length) {
    const importer::ImportResult result = importer::ImportTune({source, length}, importer::ImportRequest{});
    imported = result.problem == importer::ImportProblem::None ? result.tuneFile : std::vector<uint8_t>{};
    note = result.problem == importer::ImportProblem::None ? std::string() : result.reason;
    for (const std::string& warning : result.warnings) note += (note.empty() ? "" : "; ") + warning;
    return imported.empty() ? nullptr : imported.data();
}

std::size_t PageImportSize() { return imported.size(); }

const char* PageImportNote() { return note.c_str(); }

// A file the page put into the tune folder.
void PageOfferTune(const char* name) { platform::OfferTune(name); }

}  // extern "C"
