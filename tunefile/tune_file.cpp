/*
 * Moves the tune between memory and a tune file: a save encodes Notes and replaces the file, a
 * load decodes into a local image and then copies it over. A failed save or read shows a message,
 * but LoadTune returns silently on a file without the signature in HeaderBuffer.
 */
#include "tunefile/tune_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/files.h"
#include "platform/services.h"
#include "screen/main_screen.h"
#include "screen/message_box.h"
#include "screen/primitives.h"
#include "shell/shell_state.h"
#include "tune/fill_bar.h"
#include "tune/note_table.h"
#include "tunefile/tune_format.h"

void SaveTune(const std::string& name) {
    uint8_t bytes[MaxTuneFileBytes];
    // Slot NoteCount goes out too: a count of 2 writes 3 records, 6 + 3 * 4 = 18 bytes.
    const std::size_t size = EncodeTune(HeaderBuffer, Notes, NoteCount, bytes);
    if (files::ReplaceFile(name, {bytes, size})) return;
    services::MouseHide();
    ShowMessage("File NOT Saved !");
    services::MouseShow();
}

void LoadTune(const std::string& name) {
    uint8_t bytes[MaxTuneFileBytes];
    const long size = files::ReadFileStart(name, bytes);
    if (size < 0) {
        services::MouseHide();
        ShowMessage("File NOT Found !");
        EmptyFileNameBox();
        FileName.clear();
        services::MouseShow();
        return;
    }
    // The file is read and checked whole before the tune in memory changes at all.
    TuneImage tune;
    if (!DecodeTune({bytes, static_cast<std::size_t>(size)}, HeaderBuffer, tune)) return;
    // All 601 slots are copied, so no notes of a longer earlier tune remain past the new count.
    std::copy(std::begin(tune.Notes), std::end(tune.Notes), std::begin(Notes));
    NoteCount = tune.NoteCount;
    services::MouseHide();
    DrawProgress(0);
    if (NoteCount > 2) DrawExtent();
    services::MouseShow();
}

std::string TuneFileProblem(const std::string& name) {
    uint8_t bytes[MaxTuneFileBytes];
    // Cleared first, so that an errno left by an earlier call is not taken for this read's reason.
    errno = 0;
    const long size = files::ReadFileStart(name, bytes);
    if (size < 0) return errno != 0 ? std::strerror(errno) : "not a regular file";
    TuneImage tune;
    if (DecodeTune({bytes, static_cast<std::size_t>(size)}, HeaderBuffer, tune)) return {};
    return size == 0 ? "an empty file, not a tune" : "not a tune file (it does not start with Zel_v2)";
}
