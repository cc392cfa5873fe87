#include "tune/transport.h"

#include "platform/graph.h"
#include "platform/services.h"
#include "screen/icons.h"
#include "screen/main_screen.h"
#include "screen/message_box.h"
#include "screen/primitives.h"
#include "tune/clock.h"
#include "tune/note_table.h"

namespace {

constexpr int32_t FlashCentis = 20;

void Flash() {
    services::MouseShow();
    WaitCentis(FlashCentis);
    services::MouseHide();
}

void Stop() {
    DrawStopIcon(120, 439, true);
    DrawLabel(135, 435, graph::LightGreen, "Stop");
    Flash();
    DrawLabel(135, 435, graph::Green, "Stop");
    DrawStopIcon(120, 439, false);
    Recording = false;
    services::SpeakerOff();
}

// Each slot: a short break, then the slot's tone held for the slot's own Delay.
void Play() {
    DrawLabel(55, 435, graph::LightGreen, "Play");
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
        DrawPlayIcon(40, 438, BlinkPhase);
        graph::SetColor(graph::LightBlue);
        if (i > 2) DrawProgress(static_cast<int16_t>(i / 3));
        services::MouseShow();
        if (i == NoteCount || services::KeyAvailable()) break;
    }
    services::SpeakerOff();
    WaitCentis(PlayGapCentis);
    if (NoteCount > 2) DrawExtent();
    graph::SetColor(graph::Black);
    Transport(StopMode);
}

void Record() {
    services::SpeakerOff();
    DrawLabel(280, 435, graph::LightGreen, "Recording");
    Recording = true;
    LastEventTime = NowCentis();
}

void Clear() {
    DrawClearIcon(192, 439, true);
    DrawLabel(205, 435, graph::LightGreen, "Clear");
    Flash();
    DrawClearIcon(192, 439, false);
    DrawLabel(205, 435, graph::Green, "Clear");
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

void DrawProgress(int16_t n) {
    if (n == 0) {
        DrawPanel(400, 443, 202, 8, graph::LightGrey, 0);
        return;
    }
    graph::Line(400 + n, 444, 400 + n, 449);
    graph::Line(401 + n, 444, 401 + n, 449);
}

void DrawExtent() { DrawPanel(401, 444, static_cast<int16_t>(NoteCount / 3), 5, 1, 0); }
