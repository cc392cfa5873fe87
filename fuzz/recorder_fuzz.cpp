// Drives the whole recorder on the headless machine from the fuzzer's bytes: a tune file
// for the command line, then a script of keys (Alt and extended keys, typed text), mouse
// states, clicks on the screen's buttons, pauses and a window close. Every file it can
// name lies in a scratch directory of its own: the run takes place there, and no key byte is
// a '/', so a typed name names nothing outside it.
//
// Checked after every run: the run ended by itself or at its time limit, the note count
// stayed within the table, and every file in the directory is whole.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "platform/headless/headless.h"
#include "shell/program.h"
#include "tune/note_table.h"
#include "tunefile/tune_format.h"

namespace {

using headless::Centis;

constexpr int64_t StartAt = Centis(2);
// A run goes on this long past its last event: time for a message or a flash to end.
constexpr int64_t Tail = headless::Seconds(2);
// However long the pauses, virtual time ends here; playback of a long tune runs into it.
constexpr int64_t LongestRun = headless::Seconds(120);
constexpr std::size_t MaxTextLength = 40;

struct Point {
    uint16_t x, y;
};

// The close box, the five toolbar buttons, the four transport buttons and the piano's
// fifteen keys: a click on one of them is worth more than a click anywhere.
constexpr Point Buttons[] = {
    {629, 8},   {31, 39},   {75, 39},   {120, 39},  {170, 39},  {220, 39},  {57, 442},  {138, 442}, {210, 442},
    {297, 442}, {121, 230}, {146, 230}, {173, 230}, {199, 230}, {226, 230}, {252, 230}, {277, 230}, {303, 230},
    {329, 230}, {355, 230}, {382, 230}, {408, 230}, {434, 230}, {460, 230}, {486, 230},
};

// Alt+R, P, S, C, other Alt letters, F1, the cursor keys and Alt+digits. Not Alt+V: text
// entry takes both bytes of an extended key as characters, and its scan code is a '/'.
constexpr uint8_t ScanCodes[] = {19, 25, 31, 46, 16, 17, 18, 30, 32, 33,  44,  45,  59, 71,
                                 72, 73, 75, 77, 79, 80, 81, 82, 83, 120, 121, 129, 131};

std::string scratch;
// The run takes place in the scratch directory; the fuzzer's own files (its corpus, a
// crash) stay where it was started.
int scratchDirectory = -1;
int startDirectory = -1;

using fuzzing::Require;

void EmptyScratch() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(scratch, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a whole save writes: the signature and 2 to 601 records.
bool IsSavedTune(const std::string& bytes) {
    return bytes.size() >= FileMagicLength + 2 * TuneRecordSize && bytes.size() <= MaxTuneFileBytes &&
           (bytes.size() - FileMagicLength) % TuneRecordSize == 0 && bytes.compare(0, FileMagicLength, FileMagic) == 0;
}

// Every file in the directory is one the run began with, unchanged, or a whole saved
// tune: no half-written file, and no temporary file of a save. (Names are not looked
// at: a typed name can be anything, a temporary one's included, and a save may then
// remove such a file as a killed save's.)
bool OnlyWholeFiles(const std::string& startTune) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(scratch, ignored)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(ignored)) return false;
        const std::string bytes = Contents(entry.path());
        const bool ours = name == "start.zel" || name == "a";
        if (!(ours && bytes == startTune) && !IsSavedTune(bytes)) return false;
    }
    return true;
}

void WriteFile(const char* name, const uint8_t* data, std::size_t size) {
    const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Require(fd >= 0);
    Require(write(fd, data, size) == static_cast<ssize_t>(size));
    close(fd);
}

char KeyByte(uint8_t b) { return static_cast<char>(b == '/' ? '_' : b); }
static_assert(std::find(std::begin(ScanCodes), std::end(ScanCodes), '/') == std::end(ScanCodes));

class Reader {
public:
    Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t Next16() {
        const uint8_t low = Next();
        return static_cast<uint16_t>(low | Next() << 8);
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch = fuzzing::MakeScratchFolder();
    scratchDirectory = open(scratch.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    startDirectory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Require(scratchDirectory >= 0 && startDirectory >= 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    EmptyScratch();
    Require(fchdir(scratchDirectory) == 0);
    Reader in(data, size);

    // The first byte: no argument, a missing file, or a tune of up to 2,540 bytes, which
    // is also there under a one-letter name for a typed OPEN or SAVE to find.
    const uint8_t start = in.Next();
    std::string startTune;
    const char* argv[] = {"tonquill", nullptr, nullptr};
    int argc = 1;
    if (start == 255) {
        argv[argc++] = "missing.zel";
    } else if (start > 0) {
        const std::size_t offset = 1;
        const std::size_t length = std::min<std::size_t>(size - offset, (start - 1) * std::size_t{10});
        WriteFile("start.zel", data + offset, length);
        WriteFile("a", data + offset, length);
        startTune.assign(reinterpret_cast<const char*>(data + offset), length);
        argv[argc++] = "start.zel";
        for (std::size_t i = 0; i < length; ++i) in.Next();
    }

    headless::Reset();
    int64_t t = StartAt;
    while (in.More() && t < LongestRun) {
        const uint8_t op = in.Next();
        switch (op % 8) {
            case 0: headless::KeysAt(t, std::string(1, KeyByte(in.Next()))); break;
            case 1: headless::KeysAt(t, std::string(1, '\0') + KeyByte(in.Next())); break;
            case 2:
                headless::KeysAt(t,
                                 std::string(1, '\0') + static_cast<char>(ScanCodes[in.Next() % std::size(ScanCodes)]));
                break;
            case 3: {
                const uint16_t buttons = in.Next() & 7;
                const uint16_t x = in.Next16() % 700;
                const uint16_t y = in.Next16() % 520;
                headless::MouseAt(t, buttons, x, y);
                break;
            }
            case 4: {
                const Point p = Buttons[in.Next() % std::size(Buttons)];
                headless::ClickAt(t, p.x, p.y, Centis(1 + op / 8));
                break;
            }
            case 5: {
                std::string text;
                const std::size_t length = in.Next() % MaxTextLength;
                for (std::size_t i = 0; i < length && in.More(); ++i) text += KeyByte(in.Next());
                headless::KeysAt(t, text + (op & 8 ? "\r" : ""));
                break;
            }
            case 6: t += Centis(in.Next()) * (op & 8 ? 10 : 1); break;
            case 7: headless::CloseWindowAt(t); break;
        }
        t += Centis(1);
    }
    headless::SetTimeLimit(std::min(t, LongestRun) + Tail);

    const int code = RunTonquill(argc, argv);
    Require(fchdir(startDirectory) == 0);
    Require(code == 0 || code == headless::TimeLimitExitCode);
    Require(NoteCount >= 0 && NoteCount <= MaxNoteIndex);
    Require(OnlyWholeFiles(startTune));
    return 0;
}
