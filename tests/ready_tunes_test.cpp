// The ready tunes (tunes/): each ringtone imports without a warning, fits the note
// table, and the tune file the build made of it starts with the melody's own notes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t MostEvents = 600;
constexpr double CentsAllowed = 4;  // whole Hz are within 3.3 cents from C4 up

struct ReadyTune {
    const char* name;                  // tunes/NAME.rtttl, built into NAME.zel
    std::vector<const char*> opening;  // its first sounding notes, in scientific pitch
};

// Each opening as the tune is sung or played, not as the ringtone is written.
const std::vector<ReadyTune> ReadyTunes = {
    {"amazing_grace", {"D4", "G4", "B4", "G4", "B4", "A4"}},
    {"au_clair_de_la_lune", {"C5", "C5", "C5", "D5", "E5", "D5"}},
    {"brahms_lullaby", {"E5", "E5", "G5", "E5", "E5", "G5"}},
    {"frere_jacques", {"C5", "D5", "E5", "C5", "C5", "D5"}},
    {"fur_elise", {"E5", "D#5", "E5", "D#5", "E5", "B4"}},
    {"greensleeves", {"A4", "C5", "D5", "E5", "F5", "E5"}},
    {"jingle_bells", {"E5", "E5", "E5", "E5", "E5", "E5", "E5", "G5", "C5"}},
    {"london_bridge", {"G5", "A5", "G5", "F5", "E5", "F5"}},
    {"mary_had_a_little_lamb", {"E5", "D5", "C5", "D5", "E5", "E5"}},
    {"minuet_in_g", {"D5", "G4", "A4", "B4", "C5", "D5"}},
    {"ode_to_joy", {"E5", "E5", "F5", "G5", "G5", "F5"}},
    {"oh_susanna", {"C5", "D5", "E5", "G5", "G5", "A5"}},
    {"row_row_row", {"C5", "C5", "C5", "D5", "E5", "E5"}},
    {"scarborough_fair", {"D5", "D5", "A5", "A5", "E5", "F5"}},
    {"twinkle_twinkle", {"C5", "C5", "G5", "G5", "A5", "A5"}},
    {"yankee_doodle", {"C5", "C5", "D5", "E5", "C5", "E5"}},
};

// "A4" is 440 Hz, "D#5" a semitone above D5; 0 for a name that is no note.
double HzOf(const std::string& note) {
    static const std::string letters = "C D EF G A B";
    if (note.size() < 2 || letters.find(note[0]) == std::string::npos || note[0] == ' ') return 0;
    int semitone = static_cast<int>(letters.find(note[0]));
    std::size_t at = 1;
    if (note[at] == '#') ++semitone, ++at;
    if (at + 1 != note.size() || note[at] < '0' || note[at] > '9') return 0;
    const int midi = 12 * (note[at] - '0' + 1) + semitone;
    return 440.0 * std::exp2((midi - 69) / 12.0);
}

struct Record {
    uint16_t delay, hz;
};

// The records of a tune file's bytes: "Zel_v2", then two 16-bit little-endian words a
// record. False when the signature or a whole number of records is missing.
bool ReadRecords(const std::string& bytes, std::vector<Record>& records) {
    if (bytes.size() < 6 || bytes.compare(0, 6, "Zel_v2") != 0 || (bytes.size() - 6) % 4 != 0) return false;
    const auto byte = [&bytes](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    const auto word = [&byte](std::size_t at) { return static_cast<uint16_t>(byte(at) | byte(at + 1) << 8); };
    records.clear();
    for (std::size_t at = 6; at < bytes.size(); at += 4) records.push_back({word(at), word(at + 2)});
    return true;
}

struct ImportRun {
    int status;
    std::string err;
};

// tonquill-import SOURCE -o TUNE, with what it says on standard error.
ImportRun Import(const std::string& source, const std::string& tune) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {-1, "no pipe"};
    const pid_t pid = testsupport::Spawn({TONQUILL_IMPORT_PROGRAM, source, "-o", tune}, -1, fds[1]);
    close(fds[1]);
    std::string err;
    char buffer[1024];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) err.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    return {pid > 0 ? testsupport::WaitFor(pid) : -1, pid > 0 ? err : "tonquill-import did not start"};
}

class ReadyTunesTest : public ::testing::Test, protected testsupport::ScratchFolder {
protected:
    void SetUp() override { ASSERT_TRUE(MakeFolder("tonquill-tunes-")); }
    void TearDown() override { RemoveFolder(); }
};

TEST_F(ReadyTunesTest, EachImportsWithoutAWordFitsTheTableAndOpensWithItsMelody) {
    for (const ReadyTune& ready : ReadyTunes) {
        SCOPED_TRACE(ready.name);
        const std::string source = std::string(TONQUILL_TUNE_SOURCES_DIR) + "/" + ready.name + ".rtttl";
        const std::string built = std::string(TONQUILL_TUNES_DIR) + "/" + ready.name + ".zel";

        // A cut tune, a clipped pitch or a tone too short for its slot would each be a warning.
        const ImportRun run = Import(source, Path("fresh.zel"));
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
        EXPECT_EQ(run.err, "");
        // What the build installs is what its source makes now.
        const std::string bytes = Contents(built);
        EXPECT_EQ(bytes, Contents(Path("fresh.zel")));

        std::vector<Record> records;
        ASSERT_TRUE(ReadRecords(bytes, records)) << built << " holds " << bytes.size() << " bytes";
        // The events, then the free slot a recording leaves.
        ASSERT_GE(records.size(), 2u);
        EXPECT_LE(records.size() - 1, MostEvents);
        EXPECT_TRUE(records.back().delay == 0 && records.back().hz == 0);

        std::vector<uint16_t> sounding;
        for (std::size_t k = 0; k + 1 < records.size(); ++k)
            if (records[k].hz != 0) sounding.push_back(records[k].hz);
        ASSERT_GE(sounding.size(), ready.opening.size());
        for (std::size_t k = 0; k < ready.opening.size(); ++k) {
            const double wanted = HzOf(ready.opening[k]);
            ASSERT_GT(wanted, 0) << ready.opening[k];
            EXPECT_NEAR(1200 * std::log2(sounding[k] / wanted), 0, CentsAllowed)
                << "note " << k + 1 << ": " << sounding[k] << " Hz for " << ready.opening[k];
        }
    }
}

// A ringtone added to tunes/ is built, installed and checked like the others.
TEST(ReadyTunes, EverySourceIsBuiltAndHasItsOpeningChecked) {
    std::set<std::string> sources;
    for (const fs::directory_entry& entry : fs::directory_iterator(TONQUILL_TUNE_SOURCES_DIR))
        if (entry.path().extension() == ".rtttl") sources.insert(entry.path().stem().string());
    std::set<std::string> built;
    for (const fs::directory_entry& entry : fs::directory_iterator(TONQUILL_TUNES_DIR))
        if (entry.path().extension() == ".zel") built.insert(entry.path().stem().string());
    std::set<std::string> checked;
    for (const ReadyTune& ready : ReadyTunes) checked.insert(ready.name);

    EXPECT_GE(sources.size(), 12u);
    EXPECT_EQ(sources, checked);
    for (const std::string& name : sources) EXPECT_TRUE(built.contains(name)) << name << ".zel was not built";
}

}  // namespace
