/*
 * Plays notes from the computer keyboard through the whole program and checks the sound, the drawn
 * keys and the recorded tune. Keys and probes are queued on the simulated clock before
 * session::RunProgram starts, and Escape ends each run. Sound is read from the speaker log
 * afterwards, either raw or through Sounding as tones with a start and an end. The tune lives in
 * the globals NoteCount, Notes and Recording, which ReadTuneAt copies into a Recorded during the
 * run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "tests/support/keys.h"
#include "tests/support/session.h"
#include "tune/note_table.h"

namespace {

using headless::Centis;
using session::SessionTest;
using NoteEntryTest = SessionTest;

// The tones after start-up, without the silences of zero length between calls.
std::vector<session::Tone> Sounding() {
    std::vector<session::Tone> out;
    // A silence is kept if it lasts for any time at all, and a tone with a frequency is kept even
    // at zero length.
    for (const session::Tone& t : session::Tones())
        if (t.end > t.start || t.hz != 0) out.push_back(t);
    return out;
}

TEST_F(NoteEntryTest, EachNoteKeySoundsItsFrequencyInEitherCase) {
    const std::string typed = "qwe1234567890-=Q";
    const uint16_t expected[] = {109, 112, 122, 130, 147, 165, 175, 196, 220, 246, 262, 294, 330, 349, 392, 109};
    // One key every 10 hundredths, the last at 160. The final capital Q must give the same 109 as
    // the small q at the start.
    for (std::size_t i = 0; i < typed.size(); ++i) headless::KeysAt(Centis(10 + 10 * i), typed.substr(i, 1));
    headless::KeysAt(Centis(300), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);
    std::vector<uint16_t> heard;
    for (const headless::SpeakerEvent& e : headless::SpeakerLog())
        if (e.hz != 0) heard.push_back(e.hz);
    EXPECT_EQ(heard, std::vector<uint16_t>(std::begin(expected), std::end(expected)));
}

TEST_F(NoteEntryTest, TheKeyPlayedIsDrawnPressedAndThePreviousOnePopsUp) {
    // 99 is outside the 16 screen colours, so a probe that did not run cannot match an expected
    // pixel.
    uint8_t wTop = 99, wBottom = 99, wTopAfter = 99, eTop = 99;
    headless::KeysAt(Centis(10), "W");
    headless::CallAt(Centis(20), [&] {
        wTop = headless::Pixel(140, 180);  // key 2's outline starts at x 136
        wBottom = headless::Pixel(140, 280);
    });
    headless::KeysAt(Centis(30), "E");
    headless::CallAt(Centis(40), [&] {
        wTopAfter = headless::Pixel(140, 180);
        eTop = headless::Pixel(166, 180);
    });
    headless::KeysAt(Centis(50), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);
    EXPECT_EQ(wTop, 0);      // sunken: black top edge
    EXPECT_EQ(wBottom, 15);  // white bottom edge
    EXPECT_EQ(wTopAfter, 15);
    EXPECT_EQ(eTop, 0);
}

TEST_F(NoteEntryTest, ClearingLeavesNoKeyDrawnPressed) {
    // W, then Alt+C (the clear), then E: only E is drawn pressed, as only E sounds.
    uint8_t wTopCleared = 99, wTopAfter = 99, eTop = 99;
    headless::KeysAt(Centis(10), "W");
    headless::KeysAt(Centis(30), keys::AltC);
    // Read before E is played, so a raised edge here comes from the clear itself and not from E
    // replacing W.
    headless::CallAt(Centis(80), [&] { wTopCleared = headless::Pixel(140, 180); });
    headless::KeysAt(Centis(90), "E");
    headless::CallAt(Centis(100), [&] {
        wTopAfter = headless::Pixel(140, 180);
        eTop = headless::Pixel(166, 180);
    });
    headless::KeysAt(Centis(110), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);
    EXPECT_EQ(wTopCleared, 15);  // raised: white top edge
    EXPECT_EQ(wTopAfter, 15);
    EXPECT_EQ(eTop, 0);
}

// Expected tones: 196 from the first press, a silence of about one hundredth, 196 again, and then
// the silence made by the space at 70. Without the gap the two notes would run together into one.
TEST_F(NoteEntryTest, ARepeatedKeyRestartsItsNoteAfterOneHundredth) {
    headless::KeysAt(Centis(10), "5");
    headless::KeysAt(Centis(40), "5");
    headless::KeysAt(Centis(70), " ");
    headless::KeysAt(Centis(90), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);
    const std::vector<session::Tone> tones = Sounding();
    ASSERT_GE(tones.size(), 4u);
    EXPECT_EQ(tones[0].hz, 196);
    EXPECT_EQ(tones[1].hz, 0);
    const int64_t gap = tones[1].end - tones[1].start;
    EXPECT_GE(gap, Centis(1) - headless::Millis(1));
    EXPECT_LE(gap, Centis(2));
    EXPECT_EQ(tones[2].hz, 196);
    EXPECT_EQ(tones[3].hz, 0);
    EXPECT_NEAR(static_cast<double>(tones[3].start), static_cast<double>(Centis(70)), headless::Millis(3));
}

// Notes of the tune as (Delay, Frequency), read inside the run before it ends.
struct Recorded {
    // The defaults stand until a probe fills them in, so a count of -1 means that the callback did
    // not run.
    int16_t count = -1;
    std::vector<NoteEvent> slots;
    bool recording = true;
};

void ReadTuneAt(int64_t when, Recorded& out, int slots) {
    // Runs later, inside RunProgram: out is held by reference and must outlive the run, while
    // slots is copied because the parameter is gone by then. The number of slots may exceed
    // NoteCount, so that a test can look at the slot after the last event.
    headless::CallAt(when, [&out, slots] {
        out.count = NoteCount;
        out.slots.assign(Notes, Notes + slots);
        out.recording = Recording;
    });
}

// Alt+R at 100, w at 250 and = at 400 give Delays of 0, 150 and 150: each event stores the time
// since the one before it, and the first has none to measure from.
TEST_F(NoteEntryTest, RecordingStoresEachEventWithTheGapBeforeIt) {
    Recorded tune;
    uint8_t strokeBefore = 99, stroke = 99, strokeNext = 99;
    headless::KeysAt(Centis(100), keys::AltR);  // records a rest as event 0
    headless::KeysAt(Centis(250), "w");
    headless::CallAt(Centis(300), [&] { strokeBefore = headless::Pixel(401, 446); });
    headless::KeysAt(Centis(400), "=");
    headless::CallAt(Centis(450), [&] {
        stroke = headless::Pixel(401, 446);
        strokeNext = headless::Pixel(403, 446);
    });
    ReadTuneAt(Centis(500), tune, 4);
    headless::KeysAt(Centis(600), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);
    ASSERT_EQ(tune.count, 3);
    EXPECT_EQ(tune.slots[0].Frequency, 0);
    EXPECT_EQ(tune.slots[0].Delay, 0);  // the first event of an empty table
    EXPECT_EQ(tune.slots[1].Frequency, 112);
    EXPECT_NEAR(tune.slots[1].Delay, 150, 1);
    EXPECT_EQ(tune.slots[2].Frequency, 392);
    EXPECT_NEAR(tune.slots[2].Delay, 150, 1);
    EXPECT_EQ(tune.slots[3].Frequency, 0);
    EXPECT_NE(strokeBefore, 1);
    EXPECT_EQ(stroke, 1);  // the third event draws the first blue stroke
    EXPECT_NE(strokeNext, 1);
}

TEST_F(NoteEntryTest, ExtendedKeysAreNeverNotes) {
    // In the PC convention an extended key is a zero followed by a scan code. Page Down has 81,
    // which is the letter Q, and F3 has 61, the equals sign; taken alone these would sound notes.
    headless::KeysAt(Centis(10), keys::PgDn + keys::F3 + keys::AltD + keys::AltQ + keys::F1);
    headless::KeysAt(Centis(50), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);
    for (const headless::SpeakerEvent& e : headless::SpeakerLog()) EXPECT_EQ(e.hz, 0) << e.micros;
    EXPECT_EQ(headless::Pixel(114, 180), 15);  // key 1 stays raised
}

TEST_F(NoteEntryTest, Slot600StopsRecordingAndLaterKeysOnlySound) {
    Recorded tune;
    uint8_t lastStroke = 99;
    headless::KeysAt(Centis(10), keys::AltR);
    // 600 more events, alternating keys so that each one draws.
    for (int i = 0; i < 600; ++i) headless::KeysAt(Centis(100 + 2 * i), i % 2 ? "Q" : "W");
    ReadTuneAt(Centis(1400), tune, 601);
    headless::CallAt(Centis(1400), [&] { lastStroke = headless::Pixel(601, 446); });
    headless::KeysAt(Centis(1500), "E");
    headless::KeysAt(Centis(1600), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);
    EXPECT_EQ(tune.count, 600);
    EXPECT_FALSE(tune.recording);
    EXPECT_EQ(tune.slots[600].Frequency, 109);  // the event into slot 600 is kept
    EXPECT_EQ(lastStroke, 1);                   // DrawProgress(200) reaches x 600..601
    // The last speaker call belongs to the end of the program; the one before it is the E pressed
    // after recording had stopped.
    EXPECT_EQ(headless::SpeakerLog().rbegin()[1].hz, 122);
}

TEST_F(NoteEntryTest, GapsAcrossMidnightAndGapsTooLongForSixteenBits) {
    struct Case {
        const char* name;
        int startHour, startMinute, startSecond, startCentis;
        int64_t secondEventAt;
        uint16_t expectedDelay;
    };
    // At midnight, W falls at 23:59:59.50 and E at 00:00:00.50, a gap of 100. In the second case
    // the gap of 70000 is held at 65535, the largest 16-bit value; cut to 16 bits it would be
    // 4464.
    const Case cases[] = {
        {"midnight", 23, 59, 58, 0, Centis(250), 100},  // the real gap, not a wrapped one
        {"longer than 65535", 12, 0, 0, 0, Centis(150 + 70'000), 65535},
    };
    for (const Case& c : cases) {
        headless::Reset();
        headless::SetTimeOfDay(c.startHour, c.startMinute, c.startSecond, c.startCentis);
        headless::SetIdleQuantum(headless::Millis(5));
        // The long case needs about 702 simulated seconds, so the limit has to be above that.
        headless::SetTimeLimit(headless::Seconds(1000));
        Recorded tune;
        headless::KeysAt(Centis(10), keys::AltR);
        headless::KeysAt(Centis(150), "W");
        headless::KeysAt(c.secondEventAt, "E");
        ReadTuneAt(c.secondEventAt + Centis(20), tune, 3);
        headless::KeysAt(c.secondEventAt + Centis(30), keys::Escape);
        ASSERT_EQ(session::RunProgram(), 0) << c.name;
        ASSERT_EQ(tune.count, 3) << c.name;
        EXPECT_NEAR(tune.slots[2].Delay, c.expectedDelay, 1) << c.name;
    }
}

}  // namespace
