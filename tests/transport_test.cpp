/*
 * Drives the whole program with timed keys to check recording, playing, stopping and clearing.
 * Each test first schedules its keys and its looks at the screen or the tune, then starts the run,
 * which the last key, Escape, ends; the values are compared after that. Sounds are read from the
 * speaker log as stretches of tone and silence. Many variables filled by callbacks start at values
 * such as 99 or -1, which the checks would reject if the callback had not run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "tests/support/keys.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/session.h"
#include "tests/support/tune_bytes.h"
#include "tune/note_table.h"

namespace {

using headless::Centis;
using session::SessionTest;
using TransportTest = SessionTest;

// The speaker stretches that last past `from`.
std::vector<session::Tone> TonesFrom(int64_t from) {
    std::vector<session::Tone> out;
    // A stretch already under way at `from` is kept with its earlier start, so the first entry can
    // be the silence before playback, whose length is not that of a break.
    for (const session::Tone& t : session::Tones())
        if (t.end > from) out.push_back(t);
    return out;
}

double CentisOf(const session::Tone& t) { return static_cast<double>(t.end - t.start) / Centis(1); }

// Alt+R at 1 s records a rest (event 0); then W, 1 and E with gaps of 50, 80 and 30.
void RecordThreeNotes() {
    // Each event stores the time since the one before it: W comes 50 after Alt+R, 1 comes 80 after
    // W, and E 30 after 1. Playback holds a pitch for its stored time, so W sounds for 50 although
    // 80 passed before the next key.
    headless::KeysAt(Centis(100), keys::AltR);
    headless::KeysAt(Centis(150), "W");
    headless::KeysAt(Centis(230), "1");
    headless::KeysAt(Centis(260), "E");
    headless::KeysAt(Centis(300), keys::AltS);
}

TEST_F(TransportTest, PlaybackHoldsEachToneForItsRecordedGapAfterAShortBreak) {
    RecordThreeNotes();
    int16_t count = -1;
    headless::CallAt(Centis(390), [&] { count = NoteCount; });
    headless::KeysAt(Centis(400), keys::AltP);
    headless::KeysAt(Centis(800), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);
    ASSERT_EQ(count, 4);

    const std::vector<session::Tone> tones = TonesFrom(Centis(400));
    std::vector<session::Tone> notes;
    for (std::size_t i = 0; i < tones.size(); ++i) {
        if (tones[i].hz == 0) continue;
        // A tone needs a silence before it in the list, or there is no break to measure.
        ASSERT_GT(i, 0u);
        // A wait of 3 on a clock of hundredths lasts between 2 and 3 of them.
        EXPECT_GT(CentisOf(tones[i - 1]), 2.0) << "the break before " << tones[i].hz;
        notes.push_back(tones[i]);
    }
    ASSERT_EQ(notes.size(), 3u);
    const uint16_t hz[] = {112, 130, 122};
    const double gaps[] = {50, 80, 30};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(notes[i].hz, hz[i]);
        EXPECT_NEAR(CentisOf(notes[i]), gaps[i], 1.0) << i;
    }
    // Slot 0 (a rest held for no time) and slot 4 (the free slot) are played too: five
    // breaks of 3 hundredths, then the final one before the stop.
    const double playing = static_cast<double>(notes[2].end - Centis(400)) / Centis(1);
    // The sum stops at the end of the third tone, so it holds the breaks of slots 0 to 3 alone: 4
    // * 3 + 50 + 80 + 30 = 172, or 5.72 s on the clock.
    EXPECT_NEAR(playing, 3 + 3 + 50 + 3 + 80 + 3 + 30, 2.0);
}

TEST_F(TransportTest, AKeyDuringPlaybackEndsItAfterTheCurrentSlotAndThenSounds) {
    RecordThreeNotes();
    headless::KeysAt(Centis(400), keys::AltP);
    // Slot 1 sounds from about 4.06 to 4.56 s, so the key arrives in the middle of it. The tones
    // of slots 2 and 3, 130 and 122 Hz, must not follow; the key's own 392 Hz must.
    headless::KeysAt(Centis(420), "=");  // while slot 1 (112 Hz, 50) plays
    headless::KeysAt(Centis(700), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);
    std::vector<uint16_t> heard;
    for (const session::Tone& t : TonesFrom(Centis(400)))
        if (t.hz != 0) heard.push_back(t.hz);
    EXPECT_EQ(heard, (std::vector<uint16_t>{112, 392}));
}

TEST_F(TransportTest, PlayWhileRecordingTurnsRecordingOffAndRecordsNothing) {
    headless::KeysAt(Centis(100), keys::AltR);
    headless::KeysAt(Centis(150), "W");
    int16_t countBefore = -1, countAfter = -1;
    bool recordingAfter = true;
    uint8_t captionPixelDuring = 99;
    headless::CallAt(Centis(190), [&] { countBefore = NoteCount; });
    headless::KeysAt(Centis(200), keys::AltP);
    headless::CallAt(Centis(205), [&] {
        // One light green pixel anywhere in the caption's area is enough to give 10; 0 means the
        // area was searched and held none.
        captionPixelDuring = 0;
        for (int y = 435; y < 443; ++y)
            for (int x = 280; x < 330; ++x)
                if (headless::Pixel(x, y) == 10) captionPixelDuring = 10;
    });
    // Playing the two events takes 3 + 3 + 50 and a last break of 3, so this look comes after
    // playback has ended.
    headless::CallAt(Centis(400), [&] {
        countAfter = NoteCount;
        recordingAfter = Recording;
    });
    headless::KeysAt(Centis(450), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);
    EXPECT_EQ(countBefore, 2);
    EXPECT_EQ(countAfter, 2);
    EXPECT_FALSE(recordingAfter);
    EXPECT_EQ(captionPixelDuring, 0) << "\"Recording\" is green again at once";
}

TEST_F(TransportTest, StopAndClearFlashTheirButtonsForTwentyHundredths) {
    struct Case {
        std::string key;
        int x, y;  // a body pixel of the icon
    };
    for (const Case& c : {Case{keys::AltS, 121, 440}, Case{keys::AltC, 192, 439}}) {
        headless::Reset();
        uint8_t during = 99, after = 99;
        headless::KeysAt(Centis(100), c.key);
        // The looks fall 10 and 25 hundredths after the key, on either side of the 20 that the
        // flash lasts.
        headless::CallAt(Centis(110), [&] { during = headless::Pixel(c.x, c.y); });
        headless::CallAt(Centis(125), [&] { after = headless::Pixel(c.x, c.y); });
        headless::KeysAt(Centis(200), keys::Escape);
        ASSERT_EQ(session::RunProgram(), 0);
        EXPECT_EQ(during, 11) << "lit: light cyan";
        EXPECT_EQ(after, 3) << "dim: cyan";
    }
}

TEST_F(TransportTest, ClearEmptiesTheTuneTheNameAndTheFillBar) {
    headless::KeysAt(Centis(100), keys::AltR);
    for (int i = 0; i < 8; ++i) headless::KeysAt(Centis(110 + 5 * i), i % 2 ? "Q" : "W");
    uint8_t barBefore = 99, barAfter = 99;
    int16_t count = -1;
    // The rest and eight keys make nine events, so the bar reaches 401 + 9 / 3 = 404 and x 402
    // lies inside it.
    headless::CallAt(Centis(180), [&] { barBefore = headless::Pixel(402, 446); });
    headless::KeysAt(Centis(200), keys::AltC);
    headless::CallAt(Centis(300), [&] {
        barAfter = headless::Pixel(402, 446);
        count = NoteCount;
    });
    headless::KeysAt(Centis(350), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);
    EXPECT_EQ(barBefore, 1);
    EXPECT_EQ(barAfter, 7);
    EXPECT_EQ(count, 0);
}

TEST_F(TransportTest, TheFillBarGrowsOnePixelEveryThreeEvents) {
    // Alt+R's rest is event 1; `events` - 1 keys follow, 2 hundredths apart.
    struct Case {
        int events;
        int lastBlueX;
    };
    // The last blue pixel is 401 + count / 3: 3 and 4 events both give 402, and 6 gives 403. With
    // 601 events the count stops at 600, which gives 601.
    for (const Case& c : {Case{3, 402}, Case{4, 402}, Case{6, 403}, Case{601, 601}}) {
        headless::Reset();
        headless::KeysAt(Centis(10), keys::AltR);
        for (int i = 1; i < c.events; ++i) headless::KeysAt(Centis(50 + 2 * i), i % 2 ? "Q" : "W");
        std::vector<uint8_t> bar;
        const int64_t done = Centis(100 + 2 * c.events);
        headless::CallAt(done, [&] { bar = session::Capture(400, 446, 602, 446); });
        headless::KeysAt(done + Centis(10), keys::Escape);
        ASSERT_EQ(session::RunProgram(), 0);
        ASSERT_EQ(bar.size(), 203u);
        for (int x = 400; x <= 602; ++x) {
            const bool blue = x >= 401 && x <= c.lastBlueX;
            EXPECT_EQ(bar[x - 400], blue ? 1 : 7) << c.events << " events, x " << x;
        }
    }
}

TEST_F(TransportTest, PlaybackDrawsLightBlueProgressThenRepaintsTheExtentBlue) {
    headless::KeysAt(Centis(10), keys::AltR);
    for (int i = 1; i < 9; ++i) headless::KeysAt(Centis(50 + 10 * i), i % 2 ? "Q" : "W");
    headless::KeysAt(Centis(200), keys::AltS);
    headless::KeysAt(Centis(300), keys::AltP);
    std::vector<uint8_t> during, after;
    // Slot 6 ends at 3.00 + 3 + 53 + 5 * 13 hundredths and draws stroke 2 (x 402..403);
    // slot 9 draws stroke 3 at 4.50.
    headless::CallAt(Centis(430), [&] { during = session::Capture(400, 446, 410, 446); });
    headless::CallAt(Centis(600), [&] { after = session::Capture(400, 446, 410, 446); });
    headless::KeysAt(Centis(650), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);
    ASSERT_EQ(during.size(), 11u);
    EXPECT_EQ(during[2], 9);
    EXPECT_EQ(during[3], 9);
    const std::vector<uint8_t> extent = {7, 1, 1, 1, 1, 7, 7, 7, 7, 7, 7};  // NoteCount 9: 401..404
    EXPECT_EQ(after, extent);
}

TEST_F(TransportTest, PlayingAnEmptyTuneSaysSoAndPlaysNothing) {
    uint8_t box = 99, boxAfter = 99;
    bool recording = true;
    // Nothing has been recorded. The box is looked at 25 hundredths after Alt+P and again at 100,
    // when it must be gone.
    headless::KeysAt(Centis(200), keys::AltP);
    headless::CallAt(Centis(225), [&] { box = headless::Pixel(240, 225); });
    headless::CallAt(Centis(300), [&] {
        boxAfter = headless::Pixel(240, 225);
        recording = Recording;
    });
    headless::KeysAt(Centis(350), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);
    EXPECT_EQ(box, 4);
    EXPECT_NE(boxAfter, 4);
    EXPECT_FALSE(recording);
    for (const session::Tone& t : TonesFrom(Centis(200))) EXPECT_EQ(t.hz, 0);
}

TEST_F(TransportTest, ADelayZeroSlotPlaysShorterThanADelayOneSlot) {
    // Six slots of Delay 0, then six of Delay 1, alternating pitches.
    std::vector<testsupport::TuneRecord> records;
    for (int i = 0; i < 12; ++i)
        records.push_back({static_cast<uint16_t>(i < 6 ? 0 : 1), static_cast<uint16_t>(i % 2 ? 220 : 330)});
    testsupport::ScratchFolder scratch;
    ASSERT_TRUE(scratch.MakeFolder("transport-"));
    const std::string path = scratch.Path("delays.zel");
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // program opens it.
    std::ofstream(path, std::ios::binary) << testsupport::TuneBytes(records);
    // A rest on the clock lasts until its next hundredth, as on the real machine.
    headless::SetIdleAsAllowed(true);
    headless::KeysAt(Centis(100), keys::AltP);
    headless::KeysAt(Centis(300), keys::Escape);
    const int code = session::RunProgram({path});
    // Removed before the exit code is checked, because a failing ASSERT leaves the test at once.
    scratch.RemoveFolder();
    ASSERT_EQ(code, 0);

    // A slot runs from the break before its tone to the end of the tone.
    const std::vector<session::Tone> tones = TonesFrom(Centis(100));
    std::vector<double> slots;
    // Only a tone with silence before it makes a slot, so the silent free slot after the twelve is
    // left out. A slot lasts a break of 3 hundredths plus its Delay: about 3 for the first six,
    // about 4 for the rest.
    for (std::size_t i = 1; i < tones.size(); ++i)
        if (tones[i].hz != 0 && tones[i - 1].hz == 0)
            slots.push_back(static_cast<double>(tones[i].end - tones[i - 1].start) / Centis(1));
    ASSERT_EQ(slots.size(), 12u);
    const double longestZero = *std::max_element(slots.begin(), slots.begin() + 6);
    const double shortestOne = *std::min_element(slots.begin() + 6, slots.end());
    EXPECT_LT(longestZero, shortestOne);
    EXPECT_LE(longestZero, 3.2);
}

}  // namespace
