#include "tune/transport.h"

#include "platform/graph.h"
#include "platform/services.h"
#include "screen/icons.h"
#include "screen/message_box.h"
#include "screen/primitives.h"
#include "tune/clock.h"
#include "tune/note_table.h"

namespace {

constexpr int16_t Green = 2;
constexpr int16_t LightGreen = 10;
constexpr int32_t FlashCentis = 20;
constexpr int32_t PlayGapCentis = 3;

void DrawButtonsIdle() {
    DrawRecordIcon(265, 440, false);
    DrawLabel(280, 435, Green, "Recording");
    DrawPlayIcon(40, 438, false);
    DrawLabel(55, 435, Green, "Play");
    DrawStopIcon(120, 439, false);
    DrawLabel(135, 435, Green, "Stop");
    DrawClearIcon(192, 439, false);
    DrawLabel(205, 435, Green, "Clear");
}

void Flash() {
    services::MouseShow();
    WaitCentis(FlashCentis);
    services::MouseHide();
}

void Stop() {
    DrawStopIcon(120, 439, true);
    DrawLabel(135, 435, LightGreen, "Stop");
    Flash();
    DrawLabel(135, 435, Green, "Stop");
    DrawStopIcon(120, 439, false);
    Recording = false;
    services::SpeakerOff();
}

// Each slot: a short break, then the slot's tone held for the slot's own Delay.
void Play() {
    DrawLabel(55, 435, LightGreen, "Play");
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
        graph::SetColor(9);
        if (i > 2) DrawProgress(static_cast<int16_t>(i / 3));
        services::MouseShow();
        if (i == NoteCount || services::KeyAvailable()) break;
    }
    services::SpeakerOff();
    WaitCentis(PlayGapCentis);
    if (NoteCount > 2) DrawExtent();
    graph::SetColor(0);
    Transport(StopMode);
}

void Record() {
    services::SpeakerOff();
    DrawLabel(280, 435, LightGreen, "Recording");
    Recording = true;
    LastEventTime = NowCentis();
}

void Clear() {
    DrawClearIcon(192, 439, true);
    DrawLabel(205, 435, LightGreen, "Clear");
    Flash();
    DrawClearIcon(192, 439, false);
    DrawLabel(205, 435, Green, "Clear");
    ClearTune();
}

}  // namespace

void Transport(TransportMode mode) {
    graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 0);
    DrawButtonsIdle();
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
        DrawPanel(400, 443, 202, 8, 7, 0);
        return;
    }
    graph::Line(400 + n, 444, 400 + n, 449);
    graph::Line(401 + n, 444, 401 + n, 449);
}

void DrawExtent() { DrawPanel(401, 444, static_cast<int16_t>(NoteCount / 3), 5, 1, 0); }
