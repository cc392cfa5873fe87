/*
 * Carries out the stop, play, record and clear commands. Transport redraws the buttons, then runs
 * one command, which lights its own caption. Play blocks until the tune ends or a key is waiting
 * and then calls Transport again to stop, while Record only sets the state that SoundKey acts on
 * later.
 */
#include "tune/transport.h"

#include "platform/graph.h"
#include "platform/services.h"
#include "screen/layout.h"
#include "screen/message_box.h"
#include "screen/primitives.h"
#include "screen/transport_buttons.h"
#include "tune/clear_tune.h"
#include "tune/clock.h"
#include "tune/fill_bar.h"
#include "tune/note_table.h"

namespace {

constexpr int32_t FlashCentis = 20;

void Flash() {
    services::MouseShow();
    // Without this wait of a fifth of a second the lit caption would be painted over at once.
    WaitCentis(FlashCentis);
    services::MouseHide();
}

void Stop() {
    DrawStopButton(true);
    DrawStopCaption(graph::LightGreen);
    Flash();
    DrawStopCaption(graph::Green);
    DrawStopButton(false);
    Recording = false;
    services::SpeakerOff();
}

// Each slot: a short break, then the slot's tone held for the slot's own Delay.
void Play() {
    DrawPlayCaption(graph::LightGreen);
    // Runs through slot NoteCount itself: with a count of 2, slots 0, 1 and 2 are played. In a
    // full table slot 600 holds the last event.
    for (int16_t i = 0;; ++i) {
        services::SpeakerOff();
        WaitCentis(PlayGapCentis);
        if (Notes[i].Frequency == 0)
            services::SpeakerOff();
        else
            services::SpeakerOn(Notes[i].Frequency);
        WaitCentis(Notes[i].Delay);
        BlinkPhase = !BlinkPhase;
        services::MouseHide();
        DrawPlayButton(BlinkPhase);
        graph::SetColor(graph::LightBlue);
        if (i > 2) DrawProgress(static_cast<int16_t>(i / 3));
        services::MouseShow();
        // Tested only after the slot's Delay has run out, so a key pressed during a long note ends
        // playing late.
        if (i == NoteCount || services::KeyAvailable()) break;
    }
    services::SpeakerOff();
    WaitCentis(PlayGapCentis);
    if (NoteCount > 2) DrawExtent();
    graph::SetColor(graph::Black);
    Transport(StopMode);
    // A tune file dropped while the tune played is not loaded afterwards.
    services::TakeTuneRequest();
}

void Record() {
    services::SpeakerOff();
    DrawRecordCaption(graph::LightGreen);
    Recording = true;
    // Recording goes on at NoteCount without clearing, so in a tune that already has events the
    // next Delay counts from here, not from the last of them.
    LastEventTime = NowCentis();
}

void Clear() {
    DrawClearButton(true);
    DrawClearCaption(graph::LightGreen);
    Flash();
    DrawClearButton(false);
    DrawClearCaption(graph::Green);
    ClearTune();
}

}  // namespace

void Transport(TransportMode mode) {
    graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 0);
    DrawTransportButtons();
    switch (mode) {
        case StopMode: Stop(); break;
        case PlayMode:
            if (NoteCount <= 0)
                ShowMessage(" Nothing to PLAY !");
            else
                Play();
            break;
        case RecordMode: Record(); break;
        case ClearMode: Clear(); break;
        default: break;
    }
    services::MouseShow();
}
