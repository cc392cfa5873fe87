#include "platform/machine/backend.h"
#include "platform/machine/service_state.h"
#include "platform/services.h"

namespace services {

namespace {
// The driver's show/hide counter: the cursor shows only at VisibleLevel, a show never
// raises it above that level, and it starts one below, as after a driver reset.
constexpr int VisibleLevel = 0;
int cursorLevel = VisibleLevel - 1;
uint16_t lastButtons = 0, lastX = 0, lastY = 0;

void Show() {
    if (cursorLevel < VisibleLevel) ++cursorLevel;
    backend::CursorRequest(true, cursorLevel == VisibleLevel);
}

void Hide() {
    --cursorLevel;
    backend::CursorRequest(false, false);
}
}  // namespace

void ResetMouse() {
    cursorLevel = VisibleLevel - 1;
    lastButtons = lastX = lastY = 0;
}

bool MouseCursorVisible() { return cursorLevel == VisibleLevel; }

// Showing and hiding the cursor lie on the way from a key to its tone (the pressed key is
// drawn first): they only poll. Reading the mouse presents, so the arrow follows it.
void MouseCall(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx) {
    if (ax == 3)
        backend::ReadEventsAndPresent();
    else
        backend::ReadEvents();
    switch (ax) {
        case 1: Show(); break;
        case 2: Hide(); break;
        case 3: {
            backend::MouseState(bx, cx, dx);
            bool unchanged = bx == lastButtons && cx == lastX && dx == lastY;
            lastButtons = bx;
            lastX = cx;
            lastY = dx;
            if (unchanged) backend::WaitForInput();
            break;
        }
        default: break;
    }
}

void MouseShow() {
    uint16_t ax = 1, bx = 0, cx = 0, dx = 0;
    MouseCall(ax, bx, cx, dx);
}

void MouseHide() {
    uint16_t ax = 2, bx = 0, cx = 0, dx = 0;
    MouseCall(ax, bx, cx, dx);
}

}  // namespace services
