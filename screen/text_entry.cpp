#include "screen/text_entry.h"

#include "platform/graph.h"
#include "platform/key_codes.h"
#include "platform/services.h"
#include "tune/clock.h"

namespace {

constexpr uint8_t FullBlock = 219;

constexpr uint8_t EchoColour = graph::Black;
constexpr uint8_t FieldColour = graph::LightGrey;
constexpr int32_t BlinkCentis = 3;
// Strings hold at most this many characters.
constexpr int16_t LongestText = MaxStringLength;

// No text grows beyond what a string holds, whatever limit the caller passes.
int16_t LengthLimit(int16_t maxLen) {
    if (maxLen < 1) return 1;
    if (maxLen > LongestText) return LongestText;
    return maxLen;
}

// One cursor blink at (x, y): shown, then hidden in the field's colour. A key that is
// already waiting cuts both halves short.
void Blink(int16_t x, int16_t y) {
    graph::SetColor(EchoColour);
    graph::OutTextXY(x, y, "_");
    if (!services::KeyAvailable()) WaitCentis(BlinkCentis);
    graph::SetColor(FieldColour);
    graph::OutTextXY(x, y, "_");
    if (!services::KeyAvailable()) WaitCentis(BlinkCentis);
}

// Ctrl+A is dropped and the next byte read at once, without blinking.
uint8_t ReadEntryKey() {
    uint8_t key = services::ReadKeyCode();
    while (key == keycodes::CtrlA) key = services::ReadKeyCode();
    return key;
}

bool EndsEntry(uint8_t key) { return key == keycodes::Enter || key == keycodes::Tab || key == keycodes::Escape; }

}  // namespace

std::string InputText(int16_t x, int16_t y, int16_t maxLen, int16_t masked) {
    const int16_t limit = LengthLimit(maxLen);
    const bool masking = masked == 1;
    std::string EntryText;
    std::string MaskEcho;
    // KeyAt[p] is the key byte received at character position p, from 1.
    uint8_t KeyAt[LongestText + 1] = {};
    int16_t CharPos = 0;
    // As in any text field, a held key types again at the desktop's rate.
    services::RepeatHeldKeys(true);
    for (;;) {
        ++CharPos;
        const int16_t cursorX = static_cast<int16_t>(x + 8 * CharPos - 7);
        do {
            Blink(cursorX, y);
        } while (!services::KeyAvailable());

        const uint8_t key = ReadEntryKey();
        KeyAt[CharPos] = key;
        if (key != keycodes::Backspace && !EndsEntry(key)) {
            EntryText += static_cast<char>(key);
            if (masking) MaskEcho += '*';
        }
        graph::SetColor(EchoColour);
        if (key == keycodes::Backspace) {
            --CharPos;
            if (CharPos > 0) {
                graph::SetColor(FieldColour);
                graph::OutTextXY(x + 8 * CharPos - 8, y, std::string(1, static_cast<char>(FullBlock)));
                --CharPos;
                EntryText.assign(reinterpret_cast<const char*>(KeyAt + 1), static_cast<std::size_t>(CharPos));
                if (masking) MaskEcho.assign(static_cast<std::size_t>(CharPos), '*');
            }
        } else {
            graph::OutTextXY(x, y, masking ? MaskEcho : EntryText);
        }
        if (EndsEntry(key) || CharPos == limit) {
            services::RepeatHeldKeys(false);
            // A tune file dropped while the name was typed is not loaded afterwards.
            services::TakeTuneRequest();
            return EntryText;
        }
    }
}
