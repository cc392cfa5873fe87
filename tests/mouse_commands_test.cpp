/*
 * Drives the whole program with scripted mouse and keyboard input and checks what the clicks do.
 * Each test first queues timed input and CallAt probes, then calls session::RunProgram, which
 * plays the schedule on the simulated clock until Escape, a quitting click or a closed window ends
 * it. The probes copy pixels and the global tune state (NoteCount, Notes, Recording, FileName)
 * into locals during the run, and the expectations read those afterwards. Tests that loop over
 * cases call headless::Reset before each one, so every schedule starts from time zero.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/graphics/stroke_font.h"
#include "shell/shell_state.h"
#include "tests/support/keys.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/session.h"
#include "tests/support/tune_bytes.h"
#include "tune/note_table.h"

namespace {

using headless::Centis;
using session::Type;

class MouseCommandsTest : public session::SessionTest, protected testsupport::ScratchFolder {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // its folder.
        ASSERT_TRUE(MakeFolder("mc-"));
    }
    void TearDown() override { RemoveFolder(); }

    // A file in the test's own folder, absent when the test starts. Its name must fit the
    // 50-character field it is typed into.
    std::string TempFile(const std::string& leaf) {
        const std::string path = Path(leaf);
        // ASSERT macros need a function returning void, so this is an EXPECT: a path that is too
        // long is reported here and the test still runs on.
        EXPECT_LE(path.size(), 50u) << path;
        return path;
    }
};

constexpr int64_t Hold = Centis(5);  // how long ClickAt holds the button

// Places on the screen, by what the user aims at.
constexpr uint16_t NewX = 30, OpenX = 75, SaveX = 120, SaveAsX = 170, QuitX = 220, ToolbarY = 40;
constexpr uint16_t PlayX = 55, StopX = 130, TransportY = 440;
constexpr uint16_t CloseBoxX = 629, CloseBoxY = 8;

// Both corners belong to the box, so its area is (x2 - x1 + 1) * (y2 - y1 + 1).
struct Box {
    int x1, y1, x2, y2;
};

// Each matching pixel adds one through the bool comparison. A box with its corners the wrong way
// round counts 0, because the loops never start.
int CountColour(Box b, uint8_t colour) {
    int n = 0;
    for (int y = b.y1; y <= b.y2; ++y)
        for (int x = b.x1; x <= b.x2; ++x) n += headless::Pixel(x, y) == colour;
    return n;
}

// A caption drawn by a label in the small stroked font: its text and its shadow.
Box CaptionBox(int x, int y, const char* text, int16_t size) {
    const graph::StrokeFontImage& font = graph::SmallStrokeFont();
    // The column at x - 1 and the extra row at the bottom take in the shadow, which falls outside
    // the measured text.
    return {x - 1, y, x + graph::StrokeTextWidth(font, size, text), y + graph::StrokeTextHeight(font, size) + 1};
}

// The message box's red fill, below its text.
bool MessageShown() { return headless::Pixel(300, 225) == 4; }

// Black pixels inside the file-name field's sunken outline: the echo of a typed name.
int FieldInk() { return CountColour({162, 74, 558, 85}, 0); }

// The close box as rows of colour digits.
std::string CloseBoxLook() {
    // Nine rows of nine hexadecimal digits, each row closed by a slash, make a string of 90
    // characters. A failed comparison then prints something a reader can see as a picture.
    std::string look;
    for (int y = 4; y <= 12; ++y) {
        for (int x = 625; x <= 633; ++x) look += "0123456789ABCDEF"[headless::Pixel(x, y)];
        look += '/';
    }
    return look;
}
// White top and left edges, black right and bottom edges, and a black cross on grey.
const std::string RaisedCloseBox =
    "FFFFFFFF0/F77777770/F70777070/F77070770/F77707770/F77070770/F70777070/F77777770/000000000/";
// The same cross at the same pixels; the outline alone has black and white exchanged.
const std::string PressedCloseBox =
    "00000000F/07777777F/07077707F/07707077F/07770777F/07707077F/07077707F/07777777F/FFFFFFFFF/";

// True if the file can be opened for reading.
bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// Binary mode keeps the bytes free of newline translation. A file that cannot be opened gives an
// empty vector, so a size check also catches a missing file.
std::vector<unsigned char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Alt+R, two notes and Alt+S from `at` on: a tune of three events (NoteCount 3).
void RecordTwoNotes(int64_t at) {
    // Alt+R stores a rest in slot 0, so q (109) lands in slot 1 and w (112) in slot 2. The whole
    // script takes 15 hundredths, and callers must leave that long before their next input.
    headless::KeysAt(at, keys::AltR);
    headless::KeysAt(at + Centis(5), "q");
    headless::KeysAt(at + Centis(10), "w");
    headless::KeysAt(at + Centis(15), keys::AltS);
}

// One step of a mouse script. The buttons are a bit mask: 1 is left, 2 is right and 4 is middle,
// so 3 is left with right and 5 is left with middle.
struct MouseState {
    int64_t at;
    uint16_t buttons, x, y;
};

TEST_F(MouseCommandsTest, PianoClicksActOnTheReleasePosition) {
    struct Case {
        const char* name;
        std::vector<MouseState> states;
        std::vector<uint16_t> heard;  // speaker calls in order, 0 for silence
        int64_t lastCallAt;
    };
    // Press at 20 and release at 30 hundredths on the same spot. The last speaker call is
    // therefore due at 30 when a note sounds, and at 20 when the press only silences the speaker.
    auto click = [](uint16_t x, uint16_t y) {
        return std::vector<MouseState>{{Centis(20), 1, x, y}, {Centis(30), 0, x, y}};
    };
    // A plain left press silences the speaker even off the piano, and the note comes at the
    // release, chosen by where the pointer is then. The piano reaches from x 110 to 498 and y 180
    // to 280, inclusive; x 133 still gives the first key and x 134 the second. A press counts only
    // when the mask is exactly 1, and any change from 1 ends it. In the last case 1, 3, 1, 0
    // therefore reads as two clicks, giving 0, 196, 0, 196.
    const Case cases[] = {
        {"press on key 3, release on key 5",
         {{Centis(20), 1, 170, 200}, {Centis(25), 1, 220, 200}, {Centis(30), 0, 220, 200}},
         {0, 147},
         Centis(30)},
        {"x 109", click(109, 200), {0}, Centis(20)},
        {"x 110", click(110, 200), {0, 109}, Centis(30)},
        {"x 133", click(133, 200), {0, 109}, Centis(30)},
        {"x 134", click(134, 200), {0, 112}, Centis(30)},
        {"x 498", click(498, 200), {0, 392}, Centis(30)},
        {"x 499", click(499, 200), {0}, Centis(20)},
        {"x 639", click(639, 200), {0}, Centis(20)},
        {"y 179", click(300, 179), {0}, Centis(20)},
        {"y 180", click(300, 180), {0, 196}, Centis(30)},
        {"y 280", click(300, 280), {0, 196}, Centis(30)},
        {"y 281", click(300, 281), {0}, Centis(20)},
        {"right button", {{Centis(20), 2, 220, 200}, {Centis(30), 0, 220, 200}}, {}, 0},
        {"both buttons", {{Centis(20), 3, 220, 200}, {Centis(30), 0, 220, 200}}, {}, 0},
        {"middle with left", {{Centis(20), 5, 220, 200}, {Centis(30), 0, 220, 200}}, {}, 0},
        {"right joins the held left",
         {{Centis(20), 1, 220, 200}, {Centis(25), 3, 300, 200}, {Centis(30), 2, 300, 200}, {Centis(35), 0, 300, 200}},
         {0, 196},
         Centis(25)},
        {"right let go first: a new press",
         {{Centis(20), 1, 300, 200}, {Centis(25), 3, 300, 200}, {Centis(30), 1, 300, 200}, {Centis(35), 0, 300, 200}},
         {0, 196, 0, 196},
         Centis(35)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        for (const MouseState& s : c.states) headless::MouseAt(s.at, s.buttons, s.x, s.y);
        headless::KeysAt(Centis(100), keys::Escape);
        ASSERT_EQ(session::RunProgram(), 0);
        std::vector<uint16_t> heard;
        int64_t last = 0;
        for (const headless::SpeakerEvent& e : headless::SpeakerLog()) {
            // The window runs from the first press up to Escape, which keeps speaker calls made at
            // start-up and at the end out of the comparison.
            if (e.micros < Centis(20) || e.micros >= Centis(100)) continue;
            heard.push_back(e.hz);
            last = e.micros;
        }
        EXPECT_EQ(heard, c.heard);
        if (!c.heard.empty()) {
            EXPECT_GE(last, c.lastCallAt);
            // The program polls the mouse, so a call may come slightly after its scheduled time
            // but not before it.
            EXPECT_LT(last, c.lastCallAt + headless::Millis(3));
        } else {
            // With no speaker call to look at, the cursor log serves as evidence: drawing would
            // have hidden the cursor first.
            int hides = 0;
            for (const headless::CursorEvent& e : headless::CursorLog())
                hides += !e.show && e.micros >= Centis(20) && e.micros < Centis(100);
            EXPECT_EQ(hides, 0) << "nothing is drawn";
        }
    }
}

// Timeline in hundredths: Alt+R at 10, press at 50, release at 80, Stop pressed at 120. Each event
// stores the gap since the one before, so the key's note gets 80 - 50 = 30 and the rest from the
// Stop press gets 120 - 80 = 40.
TEST_F(MouseCommandsTest, WhileRecordingAPianoClickStoresARestThenTheNoteHeldAsItsDelay) {
    headless::KeysAt(Centis(10), keys::AltR);
    headless::MouseAt(Centis(50), 1, 220, 200);
    headless::MouseAt(Centis(80), 0, 220, 200);
    int16_t afterKey = -1;
    std::vector<NoteEvent> slots;
    headless::CallAt(Centis(100), [&] {
        afterKey = NoteCount;
        // Copied now, before the Stop click adds to the table.
        slots.assign(Notes, Notes + 3);
    });
    headless::ClickAt(Centis(120), StopX, TransportY);
    int16_t afterStop = -1;
    NoteEvent last{};
    bool recording = true;
    headless::CallAt(Centis(170), [&] {
        afterStop = NoteCount;
        // Slot 3 holds the fourth event, the rest stored when the button went down on Stop.
        last = Notes[3];
        recording = Recording;
    });
    headless::KeysAt(Centis(200), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);

    ASSERT_EQ(afterKey, 3);
    EXPECT_EQ(slots[0].Frequency, 0);    // the rest of Alt+R itself
    EXPECT_EQ(slots[1].Frequency, 0);    // the press
    EXPECT_EQ(slots[2].Frequency, 147);  // key 5 on release, after 30 hundredths held
    EXPECT_NEAR(slots[2].Delay, 30, 1);
    EXPECT_EQ(afterStop, 4) << "the Stop click stores its press alone";
    EXPECT_EQ(last.Frequency, 0);
    EXPECT_NEAR(last.Delay, 40, 1);
    EXPECT_FALSE(recording);
}

TEST_F(MouseCommandsTest, TransportButtonsActWithinTheirBounds) {
    enum Effect { None, Play, Stop, Clear, Record };
    struct Case {
        uint16_t x, y;
        Effect effect;
    };
    // The first ten cases take opposite corners of each button: Play spans x 37 to 77, Stop 118 to
    // 158, Clear 190 to 230 and Record 262 to 332, all for y 437 to 447. The others lie one pixel
    // outside an edge and must do nothing.
    const Case cases[] = {
        {37, 437, Play},   {77, 447, Play},    {118, 437, Stop},   {158, 447, Stop}, {190, 437, Clear},
        {230, 447, Clear}, {262, 437, Record}, {332, 447, Record}, {36, 440, None},  {78, 440, None},
        {117, 440, None},  {159, 440, None},   {189, 440, None},   {231, 440, None}, {261, 440, None},
        {333, 440, None},  {300, 436, None},   {300, 448, None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        headless::Reset();
        headless::ClickAt(Centis(20), c.x, c.y);
        bool probed = false, message = false;
        int stopLit = -1, clearLit = -1, recordLit = -1;
        // This is 35 hundredths into the run, 10 after the release, while the message or the lit
        // caption should still be on the screen.
        headless::CallAt(Centis(20) + Hold + Centis(10), [&] {
            probed = true;
            message = MessageShown();
            // Colour 10 is the lit caption; a count above zero means that the button acted.
            stopLit = CountColour(CaptionBox(135, 435, "Stop", 0), 10);
            clearLit = CountColour(CaptionBox(205, 435, "Clear", 0), 10);
            recordLit = CountColour(CaptionBox(280, 435, "Recording", 0), 10);
        });
        headless::KeysAt(Centis(100), keys::Escape);
        ASSERT_EQ(session::RunProgram(), 0);
        // Needed because the starting values would satisfy every check of a None case: message is
        // false and -1 > 0 is false too.
        ASSERT_TRUE(probed);
        EXPECT_EQ(message, c.effect == Play) << "an empty tune: nothing to play";
        EXPECT_EQ(stopLit > 0, c.effect == Stop);
        EXPECT_EQ(clearLit > 0, c.effect == Clear);
        EXPECT_EQ(recordLit > 0, c.effect == Record);
    }
}

TEST_F(MouseCommandsTest, ToolbarClicksHighlightTheirCaptionAndRestoreTheFourAfterwards) {
    const Box captions[] = {
        CaptionBox(26, 48, "NEW", 2),
        CaptionBox(68, 48, "OPEN", 2),
        CaptionBox(113, 48, "SAVE", 2),
        CaptionBox(158, 48, "SAVE AS", 2),
    };
    const Box quit = CaptionBox(212, 48, "QUIT", 2);
    // Covers all five captions, QUIT's included, so that one coat of paint prepares every check
    // below.
    const Box strip{20, 46, 245, 62};
    struct Case {
        const char* name;
        uint16_t x, y;
        bool tune;
        int highlighted;  // index into captions, -1 for none
        bool restored;
    };
    // The row reacts from y 24 to 54, both inclusive. A click inside it redraws the four captions
    // even when it hits no button or there is nothing to save; one at y 23 or 55 redraws none.
    const Case cases[] = {
        {"NEW, top left corner", 21, 24, false, 0, true},
        {"OPEN", OpenX, ToolbarY, false, 1, true},
        {"SAVE asks", SaveX, ToolbarY, true, 2, true},
        {"SAVE AS, bottom right corner", 180, 54, true, 3, true},
        {"SAVE, nothing to save", SaveX, ToolbarY, false, -1, true},
        {"SAVE AS, nothing to save", SaveAsX, ToolbarY, false, -1, true},
        {"between NEW and OPEN", 50, ToolbarY, false, -1, true},
        {"above the row", NewX, 23, false, -1, false},
        {"below the row", NewX, 55, false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        if (c.tune) {  // still recording at the click: a stop would flash past it
            headless::KeysAt(Centis(2), keys::AltR);
            headless::KeysAt(Centis(3), "q");
        }
        // Paint over the captions, so that only a redraw brings them back.
        headless::CallAt(Centis(6), [&] {
            // Colour 4 is neither the highlight (14) nor the resting grey (7), so later counts see
            // fresh drawing alone. At 6 hundredths the recording keys at 2 and 3 have been sent
            // and the click at 10 is still to come.
            graph::SetFillPattern(graph::SolidFill, 4);
            graph::Bar(strip.x1, strip.y1, strip.x2, strip.y2);
        });
        headless::ClickAt(Centis(10), c.x, c.y);
        std::vector<int> yellowDuring(4, -1), yellowAfter(4, -1), greyAfter(4, -1);
        int greyDuring = -1, quitTouched = -1;
        // Ten hundredths after the release at 15, when a highlight must be visible and the grey
        // captions must not be back yet.
        headless::CallAt(Centis(25), [&] {
            for (int i = 0; i < 4; ++i) yellowDuring[i] = CountColour(captions[i], 14);
            greyDuring = CountColour(strip, 7);
        });
        // Ends a text entry; the main loop ignores it when no entry is under way.
        headless::KeysAt(Centis(45), keys::Enter);
        // By now either path is over: a text entry ended with the Enter at 45, and a message
        // opened at about 15 has closed at about 65.
        headless::CallAt(Centis(95), [&] {
            for (int i = 0; i < 4; ++i) {
                yellowAfter[i] = CountColour(captions[i], 14);
                greyAfter[i] = CountColour(captions[i], 7);
            }
            const int area = (quit.x2 - quit.x1 + 1) * (quit.y2 - quit.y1 + 1);
            // Counts the pixels in QUIT's box that are no longer the paint colour; a single
            // redrawn pixel makes this more than 0.
            quitTouched = area - CountColour(quit, 4);
        });
        headless::KeysAt(Centis(120), keys::Escape);
        ASSERT_EQ(session::RunProgram(), 0);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(yellowDuring[i] > 0, i == c.highlighted) << "caption " << i;
            EXPECT_EQ(yellowAfter[i], 0) << "caption " << i;
            EXPECT_EQ(greyAfter[i] > 0, c.restored) << "caption " << i;
        }
        EXPECT_EQ(greyDuring, 0) << "restored only after the pause";
        EXPECT_EQ(quitTouched, 0) << "QUIT's caption is never redrawn";
    }
}

// Three saves in one run: SAVE AS names the first file, SAVE rewrites it without a question, and
// the second SAVE AS asks again although a name is already set.
TEST_F(MouseCommandsTest, SaveWritesAtOnceOnceNamedWhileSaveAsAlwaysAsks) {
    const std::string first = TempFile("save_first.zel");
    const std::string second = TempFile("save_second.zel");
    RecordTwoNotes(Centis(10));
    headless::ClickAt(Centis(50), SaveAsX, ToolbarY);
    Type(Centis(70), first + keys::Enter);
    std::vector<unsigned char> saved;
    std::string nameAfterSaveAs;
    headless::CallAt(Centis(150), [&] {
        saved = FileBytes(first);
        nameAfterSaveAs = FileName;
    });
    // One more rest and note, then SAVE: no name is asked for.
    headless::KeysAt(Centis(200), keys::AltR);
    headless::KeysAt(Centis(210), "e");
    headless::KeysAt(Centis(220), keys::AltS);
    headless::ClickAt(Centis(250), SaveX, ToolbarY);
    std::size_t sizeAfterSave = 0;
    // Only 7 hundredths after the release at 255, and with nothing typed since, so a longer file
    // here means that SAVE used the name it had.
    headless::CallAt(Centis(262), [&] { sizeAfterSave = FileBytes(first).size(); });
    headless::ClickAt(Centis(300), SaveAsX, ToolbarY);
    bool secondWhileAsking = true;
    // Taken 10 hundredths before the typing starts, to show that SAVE AS writes nothing while it
    // waits for the name.
    headless::CallAt(Centis(320), [&] { secondWhileAsking = Exists(second); });
    Type(Centis(330), second + keys::Enter);
    headless::KeysAt(Centis(450), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);

    // A 6-byte signature and four records of 4 bytes, one record more than the NoteCount of 3.
    ASSERT_EQ(saved.size(), 6u + 4u * 4u);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 6), "Zel_v2");
    // Record 1 starts at byte 10 and its frequency at byte 12, low byte first. Both notes are
    // below 256, so that one byte holds the whole value.
    EXPECT_EQ(saved[6 + 4 + 2], 109);  // q
    EXPECT_EQ(saved[6 + 8 + 2], 112);  // w
    EXPECT_EQ(nameAfterSaveAs, first);
    // Alt+R and e add two events, which makes five, and so six records.
    EXPECT_EQ(sizeAfterSave, 6u + 4u * 6u);
    EXPECT_FALSE(secondWhileAsking);
    EXPECT_EQ(FileBytes(second), FileBytes(first));
    EXPECT_EQ(FileName, second);
}

TEST_F(MouseCommandsTest, TypedNamesNameTheFilesAFileManagerShows) {
    // é is byte 130 on the screen and two bytes in the file system's UTF-8.
    const std::string onDisk = TempFile("caf\xC3\xA9.zel");
    // Cuts the last 6 bytes, two for the accented letter and four for the extension, and puts the
    // single screen byte in their place. The typed name is thus one byte shorter than the name on
    // disk.
    const std::string typed = onDisk.substr(0, onDisk.size() - 6) + "\x82.zel";
    RecordTwoNotes(Centis(10));
    headless::ClickAt(Centis(50), SaveAsX, ToolbarY);
    Type(Centis(70), typed + keys::Enter);
    bool saved = false, savedRaw = true;
    headless::CallAt(Centis(150), [&] {
        saved = Exists(onDisk);
        // Looks for the untranslated name, which must not appear in the folder.
        savedRaw = Exists(typed);
    });
    // Empties the tune, so that the count of 3 read later can come only from the loaded file.
    headless::ClickAt(Centis(200), NewX, ToolbarY);
    headless::ClickAt(Centis(300), OpenX, ToolbarY);
    Type(Centis(320), typed + keys::Enter);
    int16_t loaded = -1;
    headless::CallAt(Centis(450), [&] { loaded = NoteCount; });
    headless::KeysAt(Centis(460), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);
    EXPECT_TRUE(saved);
    EXPECT_FALSE(savedRaw);
    EXPECT_EQ(loaded, 3);
}

TEST_F(MouseCommandsTest, HeldKeysRepeatOnlyWhileANameIsTyped) {
    // Each flag starts as the opposite of what is expected, so a probe that did not run fails the
    // test.
    bool before = true, during = false, after = true;
    headless::CallAt(Centis(40), [&] { before = headless::HeldKeysRepeat(); });
    headless::ClickAt(Centis(50), OpenX, ToolbarY);
    headless::CallAt(Centis(100), [&] { during = headless::HeldKeysRepeat(); });
    headless::KeysAt(Centis(120), keys::Enter);
    headless::CallAt(Centis(200), [&] { after = headless::HeldKeysRepeat(); });
    headless::KeysAt(Centis(210), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);
    EXPECT_FALSE(before);
    EXPECT_TRUE(during);
    EXPECT_FALSE(after);
}

TEST_F(MouseCommandsTest, EmptyEntriesOpenAndSaveNothingAndTheNextSaveAsks) {
    const std::string later = TempFile("empty_later.zel");
    RecordTwoNotes(Centis(10));
    headless::ClickAt(Centis(50), SaveAsX, ToolbarY);
    headless::KeysAt(Centis(70), keys::Enter);
    bool messageAfterSaveAs = true;
    std::string nameAfterSaveAs = "?";
    // A message stays up for half a second, so one raised by the Enter at 70 would still be
    // visible at 90. The probe after the empty OPEN relies on the same margin.
    headless::CallAt(Centis(90), [&] {
        messageAfterSaveAs = MessageShown();
        nameAfterSaveAs = FileName;
    });
    headless::ClickAt(Centis(150), OpenX, ToolbarY);
    headless::KeysAt(Centis(170), keys::Enter);
    bool messageAfterOpen = true;
    int16_t countAfterOpen = -1;
    headless::CallAt(Centis(190), [&] {
        messageAfterOpen = MessageShown();
        countAfterOpen = NoteCount;
    });
    // The empty SAVE AS left no name behind, so this SAVE has to ask, and the path typed at 280
    // answers it.
    headless::ClickAt(Centis(250), SaveX, ToolbarY);
    Type(Centis(280), later + keys::Enter);
    headless::KeysAt(Centis(400), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);

    EXPECT_FALSE(messageAfterSaveAs);
    EXPECT_EQ(nameAfterSaveAs, "");
    EXPECT_FALSE(messageAfterOpen);
    EXPECT_EQ(countAfterOpen, 3);
    EXPECT_EQ(FileBytes(later).size(), 6u + 4u * 4u) << "the SAVE after an empty entry asked for this name";
    EXPECT_EQ(FileName, later);
}

TEST_F(MouseCommandsTest, OpenLoadsTheTypedNameOrReportsItMissing) {
    const std::string present = TempFile("open_present.zel");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the program opens it.
    std::ofstream(present, std::ios::binary) << testsupport::TuneBytes({{0, 109}, {50, 122}, {0, 0}});
    const std::string missing = TempFile("open_missing.zel");
    struct Case {
        // Refers to the locals above, which outlive the table of cases.
        const std::string& name;
        bool found;
    };
    const Case cases[] = {{present, true}, {missing, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        headless::ClickAt(Centis(10), OpenX, ToolbarY);
        // Typed without Enter, so the probe at 40 sees ink in the field while the entry is still
        // open.
        Type(Centis(30), c.name);
        int inkWhileTyping = -1;
        headless::CallAt(Centis(40), [&] { inkWhileTyping = FieldInk(); });
        headless::KeysAt(Centis(50), keys::Enter);
        // Starts as the opposite of the expected result, so that a probe which did not run cannot
        // pass.
        bool message = c.found;
        headless::CallAt(Centis(75), [&] { message = MessageShown(); });
        std::string name = "?";
        int inkAfter = -1;
        uint16_t secondFrequency = 0;
        // Late enough for a message raised at 50 to have closed, so name, field and tune have
        // settled.
        headless::CallAt(Centis(150), [&] {
            name = FileName;
            inkAfter = FieldInk();
            secondFrequency = Notes[1].Frequency;
        });
        headless::KeysAt(Centis(200), keys::Escape);
        ASSERT_EQ(session::RunProgram(), 0);
        EXPECT_GT(inkWhileTyping, 0);
        EXPECT_EQ(message, !c.found) << "File NOT Found !";
        EXPECT_EQ(name, c.found ? c.name : "");
        EXPECT_EQ(inkAfter, 0) << "the field is emptied";
        // 122 is the second note of the prepared file. The missing name runs second, so its 0 also
        // shows that the tune loaded by the first case is gone.
        EXPECT_EQ(secondFrequency, c.found ? 122 : 0);
    }
}

TEST_F(MouseCommandsTest, NewClearsTheTuneAndTheNameWithoutAsking) {
    const std::string path = TempFile("new.zel");
    RecordTwoNotes(Centis(10));
    headless::ClickAt(Centis(50), SaveAsX, ToolbarY);
    Type(Centis(70), path + keys::Enter);
    std::string nameBefore;
    int inkBefore = -1;
    // After the save the name stays both in FileName and in the field, which gives NEW something
    // to clear.
    headless::CallAt(Centis(120), [&] {
        nameBefore = FileName;
        inkBefore = FieldInk();
    });
    headless::ClickAt(Centis(150), NewX, ToolbarY);
    int16_t count = -1;
    std::string nameAfter = "?";
    int inkAfter = -1;
    // No input comes between the click and this probe, so finding everything cleared shows that
    // NEW did not wait for an answer.
    headless::CallAt(Centis(200), [&] {
        count = NoteCount;
        nameAfter = FileName;
        inkAfter = FieldInk();
    });
    headless::KeysAt(Centis(250), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);
    EXPECT_EQ(nameBefore, path);
    EXPECT_GT(inkBefore, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(nameAfter, "");
    EXPECT_EQ(inkAfter, 0);
    EXPECT_EQ(FileBytes(path).size(), 6u + 4u * 4u) << "NEW leaves the saved file alone";
}

TEST_F(MouseCommandsTest, AFailedSaveKeepsTheNameSoTheNextSaveTriesAgain) {
    // The folder does not exist, so the file cannot be created there.
    const std::string unwritable = "/nonexistent-tonquill-dir/tune.zel";
    RecordTwoNotes(Centis(10));
    headless::ClickAt(Centis(50), SaveAsX, ToolbarY);
    Type(Centis(70), unwritable + keys::Enter);
    bool first = false, between = true, again = false;
    std::string name;
    headless::CallAt(Centis(95), [&] { first = MessageShown(); });
    // The first message has closed by 180. Seeing it gone here makes the one at 230 a new message
    // from the second attempt.
    headless::CallAt(Centis(180), [&] {
        between = MessageShown();
        name = FileName;
    });
    headless::ClickAt(Centis(200), SaveX, ToolbarY);
    // Nothing is typed after the SAVE click, so a message by now means the kept name was tried
    // without asking.
    headless::CallAt(Centis(230), [&] { again = MessageShown(); });
    headless::KeysAt(Centis(300), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);
    EXPECT_TRUE(first) << "File NOT Saved !";
    EXPECT_FALSE(between);
    EXPECT_EQ(name, unwritable);
    EXPECT_TRUE(again) << "SAVE tried the kept name at once";
}

TEST_F(MouseCommandsTest, QuitAndTheCloseBoxEndTheProgram) {
    struct Case {
        const char* name;
        uint16_t x, y;
        int64_t pause;  // between the release and the end
    };
    // The two corner cases are the outermost pixels of the 9 by 9 box that CloseBoxLook reads. The
    // close box stays drawn pressed for 20 hundredths before the program ends, while QUIT ends it
    // straight away.
    const Case cases[] = {
        {"close box", CloseBoxX, CloseBoxY, Centis(20)},
        {"close box corner", 625, 4, Centis(20)},
        {"close box far corner", 633, 12, Centis(20)},
        {"QUIT", QuitX, ToolbarY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        const int64_t release = Centis(10) + Hold;
        headless::ClickAt(Centis(10), c.x, c.y);
        std::string during;
        // Halfway through the close box's pause. QUIT has no pause, so the look is checked for the
        // other cases alone.
        headless::CallAt(release + Centis(10), [&] { during = CloseBoxLook(); });
        // A fallback: if the click does not end the program, Escape does at 200, and the time
        // limits below then fail instead of the run hanging.
        headless::KeysAt(Centis(200), keys::Escape);
        EXPECT_EQ(session::RunProgram(), 0);
        EXPECT_FALSE(headless::TimedOut());
        EXPECT_GE(headless::Now(), release + c.pause);
        EXPECT_LT(headless::Now(), release + c.pause + Centis(2));
        if (c.pause > 0) {
            EXPECT_EQ(during, PressedCloseBox);
            EXPECT_EQ(CloseBoxLook(), RaisedCloseBox);
        }
    }
}

TEST_F(MouseCommandsTest, ACloseBoxPressReleasedElsewhereDoesNotQuit) {
    // Only x and y are used; the loop supplies times and buttons. The first release is one row
    // below the box and the second one column to its left, the third far away on the piano.
    const MouseState releases[] = {{0, 0, 629, 13}, {0, 0, 624, 8}, {0, 0, 300, 200}};
    for (const MouseState& r : releases) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
        headless::Reset();
        headless::MouseAt(Centis(10), 1, CloseBoxX, CloseBoxY);
        headless::MouseAt(Centis(15), 1, r.x, r.y);
        headless::MouseAt(Centis(20), 0, r.x, r.y);
        std::string during;
        headless::CallAt(Centis(30), [&] { during = CloseBoxLook(); });
        headless::KeysAt(Centis(100), keys::Escape);
        EXPECT_EQ(session::RunProgram(), 0);
        // Reaching 100 means that Escape ended the program, not the click.
        EXPECT_GE(headless::Now(), Centis(100));
        EXPECT_NE(during, PressedCloseBox);
    }
}

TEST_F(MouseCommandsTest, ClosingTheWindowMidFlowEndsAtOnceAndWritesNothing) {
    const std::string entered = TempFile("close_entry.zel");
    const std::string present = TempFile("close_open.zel");
    std::ofstream(present, std::ios::binary) << testsupport::TuneBytes({{0, 109}, {50, 122}});
    struct Case {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so the paths come in as
        // arguments; each script names the one it needs.
        void (*script)(const std::string& entered, const std::string& present);
        int64_t closeAt;
    };
    const Case cases[] = {
        {"typing a name to save",
         [](const std::string& name, const std::string&) {
             RecordTwoNotes(Centis(10));
             headless::ClickAt(Centis(50), SaveAsX, ToolbarY);
             Type(Centis(70), name);
         },
         Centis(100)},
        {"typing a name to open",
         [](const std::string&, const std::string& name) {
             headless::ClickAt(Centis(50), OpenX, ToolbarY);
             Type(Centis(70), name);
         },
         Centis(100)},
        {"a message", [](const std::string&, const std::string&) { headless::ClickAt(Centis(50), SaveX, ToolbarY); },
         Centis(80)},
        {"playback",
         [](const std::string&, const std::string&) {
             // The 200 hundredths between q and w keep the playback started by the click at 300
             // going well past the close at 350.
             headless::KeysAt(Centis(10), keys::AltR);
             headless::KeysAt(Centis(20), "q");
             headless::KeysAt(Centis(220), "w");
             headless::KeysAt(Centis(240), keys::AltS);
             headless::ClickAt(Centis(300), PlayX, TransportY);
         },
         Centis(350)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        c.script(entered, present);
        headless::CloseWindowAt(c.closeAt);
        EXPECT_EQ(session::RunProgram(), 0);
        EXPECT_FALSE(headless::TimedOut());
        // One hundredth of slack is far less than the rest of a message or a note, so a wait that
        // ran to its end would fail here.
        EXPECT_LT(headless::Now(), c.closeAt + Centis(1));
        EXPECT_FALSE(headless::DisplayOpen());
        ASSERT_FALSE(headless::SpeakerLog().empty());
        // The last speaker call must be a silence, or a tone would outlast the program.
        EXPECT_EQ(headless::SpeakerLog().back().hz, 0);
        EXPECT_FALSE(Exists(entered));
        // 122 is the second note of the prepared file. The scripts that record a tune put q, 109,
        // in that slot, so the two cannot be confused.
        EXPECT_NE(Notes[1].Frequency, 122) << "nothing was loaded";
    }
}

TEST_F(MouseCommandsTest, EveryMousePassEndsWithAShowRequest) {
    struct Case {
        const char* name;
        uint16_t buttons, x, y;
        // The log keeps the request (show) apart from its result (visible): after one hide too
        // many, a show request still leaves the cursor hidden.
        bool visible;  // after the pass
    };
    const Case cases[] = {
        {"no click", 0, 300, 200, true},
        {"piano key", 1, 300, 200, true},
        {"right of the piano", 1, 550, 200, true},
        {"nowhere", 1, 400, 120, true},
        {"right button", 2, 300, 200, true},
        {"Stop", 1, StopX, TransportY, true},
        {"between toolbar buttons", 1, 50, ToolbarY, true},
        {"NEW", 1, NewX, ToolbarY, true},
        // The message box hides the cursor once more than it shows it; the next
        // mouse pass makes up for it.
        {"SAVE, nothing to save", 1, SaveX, ToolbarY, false},
        {"QUIT", 1, QuitX, ToolbarY, true},
        {"close box", 1, CloseBoxX, CloseBoxY, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        headless::MouseAt(Centis(10), c.buttons, c.x, c.y);
        headless::MouseAt(Centis(10) + Hold, 0, c.x, c.y);
        // The next pass reads this key and ends the program, so the click's own pass
        // is the last one that polls the mouse.
        headless::KeysAt(Centis(10) + Hold, keys::Escape);
        ASSERT_EQ(session::RunProgram(), 0);
        const std::vector<headless::CursorEvent>& log = headless::CursorLog();
        ASSERT_FALSE(log.empty());
        EXPECT_TRUE(log.back().show);
        EXPECT_EQ(log.back().visible, c.visible);
        // A left press keeps its pass waiting for the button to come up, so the closing show
        // request cannot be earlier than the release. The cases without a plain left press have no
        // such wait.
        if (c.buttons == 1) {
            EXPECT_GE(log.back().micros, Centis(10) + Hold) << "the click's own pass";
        }
    }
}

}  // namespace
