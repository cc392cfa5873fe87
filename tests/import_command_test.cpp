/*
 * Calls importer::RunImport inside the test process, with argument lists in place of a shell and
 * string streams in place of the standard ones. The fixture gives each test its own scratch
 * folder: a test writes its sources there, runs the command on their paths, then checks the exit
 * code, the two captured streams and the files left behind. Tests that write a tune compare it
 * with a second run's output, or check its slots or its size. Only the standard input checks hand
 * RunImport a file descriptor of their own.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/midi_bytes.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tune_bytes.h"
#include "tools/import_command.h"

namespace {

using testsupport::Bytes;
using testsupport::MidiFile;

// The command line: exit codes, one line on stderr, and the tune file whole or not at all.
class ImportCommandTest : public ::testing::Test, protected testsupport::ScratchFolder {
protected:
    // A failed ASSERT here keeps the test body from running, so no test works with paths in a
    // folder that was not made.
    void SetUp() override { ASSERT_TRUE(MakeFolder("tonquill-import-")); }
    void TearDown() override { RemoveFolder(); }
    // The stream is a temporary, destroyed at the end of its statement, so the file is flushed and
    // closed before the path is returned and a command can read it at once. Binary mode keeps the
    // bytes as given, and an existing file of that name is replaced.
    std::string Write(const std::string& leaf, const std::string& bytes) const {
        std::ofstream(Path(leaf), std::ios::binary) << bytes;
        return Path(leaf);
    }
    struct Result {
        int code;
        std::string out, err;
    };
    // The arguments start after the program's name. `input` is what a source of "-" reads; the
    // descriptor is left to RunImport's default.
    static Result Run(const std::vector<std::string>& args, const std::string& input = "") {
        std::istringstream in(input);
        std::ostringstream out, err;
        const int code = importer::RunImport(args, in, out, err);
        return {code, out.str(), err.str()};
    }
};

TEST_F(ImportCommandTest, EachFailureHasItsCodeAndOneLineAndLeavesTheOldTuneFile) {
    const std::string old = Write("old.zel", "old tune");
    const std::string good = Write("good.txt", "t:d=4,o=5,b=120:c,e,g");
    {
        struct Case {
            std::vector<std::string> args;
            int code;
            std::string err;
        };
        // Building the table writes its source files, so they all exist before the first run. The
        // codes fall into groups: 2 for the command line, 3 for a source that cannot be read, 4
        // for one that is not understood, 5 for an output that cannot be written, 6 for nothing to
        // import. Several values sit just past a limit: channel 17, transpose 49, and huge.mid, 4
        // bytes over 16 x 1,048,576. In "t:d=4:c,q" the q is character 9, counted from 1. The
        // newline in a file's name has to come out escaped, or the message would take two lines.
        const std::vector<Case> cases = {
            {{Path("missing.mid"), "-o", old}, 3, Path("missing.mid") + ": No such file or directory"},
            {{Folder().string(), "-o", old}, 3, Folder().string() + ": is a directory"},
            {{Path("a\nb.mid"), "-o", old}, 3, "a'$'\\n''b.mid': No such file or directory"},
            {{Write("noise.bin", std::string("\x01\x02\x03", 3)), "-o", old}, 4, "neither a MIDI file"},
            {{Write("bad.txt", "t:d=4:c,q"), "-o", old}, 4, "malformed note 2 \"q\" at character 9"},
            {{Write("empty.txt", "t:d=4:p,p"), "-o", old}, 6, "no tones to import"},
            {{Write("huge.mid", "MThd" + std::string(16 << 20, '\0')), "-o", old}, 4, "larger than 16 MB"},
            {{good, "-o", Path("no/such/dir.zel")}, 5, "no such directory"},
            {{good, "-o", Folder().string()}, 5, "is a directory"},
            {{good}, 2, "no tune file given (-o TUNE.zel) (see 'tonquill-import --help')"},
            {{"-o", old}, 2, "no source given"},
            {{good, good, "-o", old}, 2, "more than one source"},
            {{good, "-o", old, "--from", "wav"}, 2, "--from takes midi, rtttl, beep or zel, not wav"},
            {{good, "-o", old, "--channel", "17"}, 2, "--channel takes a channel from 1 to 16"},
            {{good, "-o", old, "--voice", "lowest"}, 2, "--voice takes highest or last, not lowest"},
            {{good, "-o", old, "--transpose", "49"}, 2, "--transpose takes semitones from -48 to 48"},
            {{good, "-o", old, "--speed", "0"}, 2, "--speed takes a factor from 0.01 to 100"},
            {{good, "-o", old, "--speed"}, 2, "--speed needs a value"},
            {{good, "-o", old, "--loud"}, 2, "unknown option --loud"},
            {{good, "-o", old, "--from", "beep"}, 4, "not a beep command"},
            {{good, "-o", good}, 2, good + ": that is the source itself"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.err);
            const Result r = Run(c.args);
            EXPECT_EQ(r.code, c.code);
            EXPECT_TRUE(r.out.empty());
            // Found at 0 means the message begins with the program's name; the case's own text may
            // stand anywhere after it.
            EXPECT_EQ(r.err.find("tonquill-import: "), 0u) << r.err;
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            // Checked after every case, so a run that truncated its output before finding the
            // fault shows up under that case's trace.
            EXPECT_EQ(Contents(old), "old tune");
        }
    }
    // The last case names this file as both source and output, so its text shows that the refusal
    // came before any writing.
    EXPECT_EQ(Contents(good), "t:d=4,o=5,b=120:c,e,g");
    // Nothing but the sources and the old tune is in the folder.
    EXPECT_EQ(Files(),
              (std::vector<std::string>{"bad.txt", "empty.txt", "good.txt", "huge.mid", "noise.bin", "old.zel"}));
}

TEST_F(ImportCommandTest, ASourceFromAFileOrStandardInputGivesTheWholeTuneFile) {
    const std::string text = "t:d=4,o=5,b=120:c,e,g";
    const std::string out = Path("tune.zel");
    const Result fromFile = Run({Write("tune.txt", text), "-o", out, "--transpose", "-12"});
    EXPECT_EQ(fromFile.code, 0) << fromFile.err;
    EXPECT_EQ(fromFile.err, "");
    const std::vector<testsupport::TuneRecord> slots = testsupport::LoadedRecords(Contents(out));
    // Three tones and the free slot that ends a tune. The ASSERT guards the indexing below.
    ASSERT_EQ(slots.size(), 4u);
    // C5 is 523.25 Hz; 12 semitones down halves it to 261.6, rounded to 262.
    EXPECT_EQ(slots[0].hz, 262);
    const Result fromInput = Run({"-", "--output=" + Path("again.zel"), "--transpose=-12"}, text);
    EXPECT_EQ(fromInput.code, 0) << fromInput.err;
    EXPECT_EQ(Contents(Path("again.zel")), Contents(out));
    const Result named = Run({"-", "-o", Path("x.zel")}, "t:d=4:c,q");
    EXPECT_EQ(named.err, "tonquill-import: standard input: malformed note 2 \"q\" at character 9\n");
    // Help needs neither an output nor a source that exists: the stray argument is not reported.
    const Result help = Run({"--help", "whatever"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.find("tonquill-import: a Tonquill tune"), 0u);
    EXPECT_NE(help.out.find("Exit codes:\n  0"), std::string::npos);
}

// The same forms as the export's: joined or apart, = or apart, options after the
// source, and -- before a source whose name looks like an option.
TEST_F(ImportCommandTest, TheCommandLineTakesOptionsInEveryFormGetoptKnows) {
    const std::string text = "t:d=4,o=5,b=120:c,e,g";
    Write("-s.txt", text);
    const std::string source = Write("tune.txt", text);
    // The reference is made at double speed, so a form whose --speed was lost would give a
    // different tune and fail the comparison.
    ASSERT_EQ(Run({source, "-o", Path("reference.zel"), "--speed", "2"}).code, 0);
    const std::string out = Path("out.zel");
    const std::vector<std::vector<std::string>> forms = {
        {source, "-o" + out, "--speed=2"},
        {source, "--output=" + out, "--speed", "2"},
        {"--output", out, "--speed=2", source},
        {"-o", out, "--speed", "2", "--", "-s.txt"},
        {"--speed", "2", "-o" + out, "--", "-s.txt"},
    };
    // "-s.txt" begins with a dash only as a relative name, so the runs take place inside the
    // folder. The working directory belongs to the whole process and has to be put back, also
    // before TearDown removes the folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(Folder());
    for (const std::vector<std::string>& args : forms) {
        // Without this, a form that wrote nothing would pass on the file left by the form before
        // it.
        std::filesystem::remove(out);
        const Result r = Run(args);
        EXPECT_EQ(r.code, 0) << args[0] << " " << args[1] << ": " << r.err;
        EXPECT_EQ(Contents(out), Contents(Path("reference.zel"))) << args[0] << " " << args[1];
    }
    // The same name without "--" before it is read as option -s, though the file exists.
    const Result named = Run({"-o", out, "-s.txt"});
    std::filesystem::current_path(before);
    EXPECT_EQ(named.code, 2);
    EXPECT_NE(named.err.find("unknown option -s"), std::string::npos) << named.err;
    const Result missing = Run({source, "-o"});
    EXPECT_NE(missing.err.find("-o needs a value"), std::string::npos) << missing.err;
}

TEST_F(ImportCommandTest, WarningsGoToStderrAndTheTuneIsStillWritten) {
    std::string text = "t:d=32,o=5,b=75:";
    // One note over the limit. A thirty-second at 75 beats a minute lasts 0.8 s / 8 = 0.1 s, so
    // 600 of them end at 1:00.00, the time in the warning. The comma left at the end adds no note.
    for (int i = 0; i < 601; ++i) text += "c,";
    const Result r = Run({Write("long.txt", text), "-o", Path("long.zel")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "tonquill-import: " + Path("long.txt") +
                         ": more than 600 events: the tune stops at 1:00.00 of the source\n");
    // 6 bytes, then 4 for each slot: the 600 events kept and the free slot after them.
    EXPECT_EQ(Contents(Path("long.zel")).size(), 6u + 4 * 601);
}

// A MIDI file's channels: which one was read says one line (unless --quiet), and --list
// shows them all, on standard output, with the one read by default marked.
TEST_F(ImportCommandTest, TheChannelReadIsSaidAndListShowsThemAll) {
    // A track name event: type 0x03, length 4, then the text.
    const testsupport::TickEvent solo{0, {0xFF, 0x03, 0x04, 'S', 'o', 'l', 'o'}};
    // A program change. The low half of 0xC1 is channel 1 counted from 0, which the messages call
    // channel 2; program 73, also counted from 0, is General MIDI's Flute.
    const testsupport::TickEvent flute{0, {0xC1, 73}};
    const Bytes file = MidiFile(1, 50,
                                {testsupport::MidiTrackOf({{0, 50, 0, 48}, {0, 50, 0, 52}, {50, 100, 0, 55}}),
                                 testsupport::MidiTrackOf({{0, 100, 1, 72}}, {solo, flute})});
    const std::string midi = Write("two.mid", std::string(file.begin(), file.end()));
    const Result read = Run({midi, "-o", Path("two.zel")});
    EXPECT_EQ(read.code, 0);
    EXPECT_EQ(read.err, "tonquill-import: " + midi + ": read MIDI channel 2: 1 note, C5 to C5, 0 % in chords, " +
                            "Flute, track \"Solo\" (its name says melody); --list shows every channel\n");
    EXPECT_EQ(Run({midi, "-o", Path("two.zel"), "--quiet"}).err, "");
    // --channel counts from 1, so this is the notes' channel 0. It overrides the choice by track
    // name, and the message gives "as asked" as the reason.
    const Result asked = Run({midi, "-o", Path("two.zel"), "--channel", "1"});
    EXPECT_NE(asked.err.find("read MIDI channel 1: 3 notes, C3 to G3, 33 % in chords (as asked)"), std::string::npos)
        << asked.err;

    const Result list = Run({"--list", midi});
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.err, "");
    EXPECT_EQ(list.out,
              "channel 1: 3 notes, C3 to G3, 33 % in chords\n"
              "channel 2: 1 note, C5 to C5, 0 % in chords, Flute, track \"Solo\" (read by default)\n");
    const Result voice = Run({"--list", Write("t.txt", "t:d=4,o=5,b=120:c,e")});
    EXPECT_EQ(voice.code, 0);
    EXPECT_EQ(voice.out, Path("t.txt") + ": an RTTTL ringtone has one voice\n");
    // Listing writes no tune, so --list together with an output is a command line error.
    EXPECT_EQ(Run({"--list", midi, "-o", Path("x.zel")}).code, 2);
    // 7 is within the range --channel takes, so the option passes and the run fails only once the
    // file's channels are known: code 6, not 2.
    const Result none = Run({midi, "-o", Path("x.zel"), "--channel", "7"});
    EXPECT_EQ(none.code, 6);
    EXPECT_NE(none.err.find("no notes on MIDI channel 7; the channels with notes are 1 and 2"), std::string::npos);
}

// Standard input that reads the output file is refused as the source itself, and one that
// cannot be read (a directory, or closed) is unreadable, exit 3.
TEST_F(ImportCommandTest, StandardInputIsCheckedAsANamedSourceIs) {
    const std::string tune = Write("same.txt", "t:d=4,o=5,b=120:c,e");
    // The stream holds a good tune whatever the descriptor is, so the refusals below can come only
    // from checking the descriptor; a run that ignored it would succeed.
    const auto runFrom = [&](int descriptor, const std::vector<std::string>& args) {
        std::istringstream in(Contents(tune));
        std::ostringstream out, err;
        const int code = importer::RunImport(args, in, out, err, descriptor);
        return Result{code, out.str(), err.str()};
    };
    // The source is named "-", so only the open descriptor can show that it is the same file as
    // the output.
    const int same = open(tune.c_str(), O_RDONLY);
    ASSERT_GE(same, 0);
    const Result self = runFrom(same, {"-", "-o", tune});
    close(same);
    EXPECT_EQ(self.code, 2);
    EXPECT_NE(self.err.find("that is the source itself"), std::string::npos) << self.err;
    EXPECT_EQ(Contents(tune), "t:d=4,o=5,b=120:c,e");

    // A directory opens without error for reading; it is reading its bytes that fails, so a valid
    // descriptor alone does not prove a readable source.
    const int folder = open(Folder().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    const Result directory = runFrom(folder, {"-", "-o", Path("out.zel")});
    close(folder);
    EXPECT_EQ(directory.code, 3);
    EXPECT_EQ(directory.err, "tonquill-import: standard input: is a directory\n");

    int pipeEnds[2];
    // The pipe supplies descriptor numbers that can be closed without touching the test process's
    // own standard input.
    ASSERT_EQ(pipe(pipeEnds), 0);
    close(pipeEnds[0]);
    close(pipeEnds[1]);  // a descriptor that is closed
    const Result closed = runFrom(pipeEnds[0], {"-", "-o", Path("out.zel")});
    EXPECT_EQ(closed.code, 3);
    EXPECT_NE(closed.err.find("Bad file descriptor"), std::string::npos) << closed.err;
}

}  // namespace
