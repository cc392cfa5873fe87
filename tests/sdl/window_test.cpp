// The window itself: opening, closing, the mouse and the presented frame.
#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <thread>

#include "platform/graphics/cursor.h"
#include "platform/graphics/framebuffer.h"
#include "platform/graphics/screen_changes.h"
#include "platform/program_exit.h"
#include "platform/sdl/presenter.h"
#include "platform/services.h"
#include "tests/sdl/backend_fixture.h"

namespace {

class Window : public SdlBackend {
protected:
    static void Motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = WindowId();
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
    }

    static void Button(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = WindowId();
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }

    static std::array<uint16_t, 3> Mouse() {
        uint16_t b = 0, x = 0, y = 0;
        backend::MouseState(b, x, y);
        return {b, x, y};
    }

    static void Resize(int w, int h) {
        SDL_SetWindowSize(sdl::Window(), w, h);
        PumpAndPresent();
    }

    // What the window shows at an output pixel, read back from the path frames take.
    static uint32_t Shown(int x, int y) {
        uint32_t px = 0;
        const SDL_Rect r{x, y, 1, 1};
        if (SDL_Renderer* renderer = sdl::PresentRenderer()) {
            EXPECT_EQ(SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_ARGB8888, &px, 4), 0) << SDL_GetError();
            return px | 0xFF000000u;
        }
        SDL_Surface* s = SDL_GetWindowSurface(sdl::Window());
        EXPECT_NE(s, nullptr) << SDL_GetError();
        if (s == nullptr || x >= s->w || y >= s->h) return 0;
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        EXPECT_EQ(SDL_ConvertPixels(1, 1, s->format->format, row + x * s->format->BytesPerPixel, s->pitch,
                                    SDL_PIXELFORMAT_ARGB8888, &px, 4),
                  0)
            << SDL_GetError();
        return px | 0xFF000000u;
    }

    static uint32_t Colour(int x, int y) {
        return framebuffer::ArgbOf(framebuffer::Screen()[y * framebuffer::Width + x]);
    }

    // Every pixel its own colour in a pattern no two neighbours share.
    static void DrawPattern() {
        auto& s = framebuffer::Screen();
        for (int y = 0; y < framebuffer::Height; ++y)
            for (int x = 0; x < framebuffer::Width; ++x)
                s[y * framebuffer::Width + x] = static_cast<uint8_t>((x + 3 * y) % 16);
        framebuffer::MarkAllChanged();
    }
};

TEST_F(Window, IsTitledAndResizable) {
    EXPECT_STREQ(SDL_GetWindowTitle(sdl::Window()), "Tonquill");
    EXPECT_TRUE(SDL_GetWindowFlags(sdl::Window()) & SDL_WINDOW_RESIZABLE);
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl::Window(), &w, &h);
    // The dummy display is 1024x768: only 1x fits.
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

// Each way out on a window of its own: the first ends the program.
class WindowEnd : public Window, public ::testing::WithParamInterface<bool> {};

TEST_P(WindowEnd, EndsTheProgramWithCodeZero) {
    SDL_Event e{};
    if (GetParam()) {
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = WindowId();
        e.window.event = SDL_WINDOWEVENT_CLOSE;
    } else {
        e.type = SDL_QUIT;
    }
    Push(e);
    try {
        PumpNow();
        FAIL() << "no ProgramExit";
    } catch (const platform::ProgramExit& exit) {
        EXPECT_EQ(exit.code, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(CloseOrQuit, WindowEnd, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "WindowClosed" : "QuitEvent";
});

TEST_F(Window, MouseButtonsAndPositionInScreenPixels) {
    Motion(100, 200);
    PumpNow();
    EXPECT_EQ(Mouse(), (std::array<uint16_t, 3>{0, 100, 200}));
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 101, 201);
    PumpNow();
    EXPECT_EQ(Mouse(), (std::array<uint16_t, 3>{1, 101, 201}));
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 101, 201);
    PumpNow();
    EXPECT_EQ(Mouse()[0], 3);
    // The middle button is bit 2, so left with middle is not the left button alone.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 101, 201);
    PumpNow();
    EXPECT_EQ(Mouse()[0], 7);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 101, 201);
    PumpNow();
    EXPECT_EQ(Mouse()[0], 6);
    Motion(-20, 900);
    PumpNow();
    EXPECT_EQ(Mouse(), (std::array<uint16_t, 3>{6, 0, 479}));
}

TEST_F(Window, ClickWithinOnePumpIsStillSeen) {
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 10);
    PumpNow();
    EXPECT_EQ(Mouse(), (std::array<uint16_t, 3>{1, 10, 10}));
    EXPECT_EQ(Mouse(), (std::array<uint16_t, 3>{0, 10, 10}));
}

TEST_F(Window, ClickThatNoPollSawLeavesNoTrace) {
    // A busy program pumps events (its clock readings do) but reads the mouse only when
    // it is done: the click came and went meanwhile.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 10);
    PumpNow();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    PumpNow();
    EXPECT_EQ(Mouse(), (std::array<uint16_t, 3>{0, 10, 10}));
    // A button still held when the poll comes is seen, however long ago it went down.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 12, 12);
    PumpNow();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(Mouse(), (std::array<uint16_t, 3>{1, 12, 12}));
}

TEST_F(Window, MouseFollowsTheLetterboxAfterAResize) {
    Resize(1000, 600);  // 1x screen at (180, 60)
    Motion(180, 60);
    PumpNow();
    EXPECT_EQ(Mouse(), (std::array<uint16_t, 3>{0, 0, 0}));
    Motion(500, 300);
    PumpNow();
    EXPECT_EQ(Mouse(), (std::array<uint16_t, 3>{0, 320, 240}));
    Motion(999, 599);
    PumpNow();
    EXPECT_EQ(Mouse(), (std::array<uint16_t, 3>{0, 639, 479}));
}

TEST_F(Window, PresentsTheScreenWithTheCursorOverIt) {
    DrawPattern();
    const framebuffer::Pixels before = framebuffer::Screen();
    backend::CursorRequest(true, true);
    Motion(100, 50);
    PumpAndPresent();
    EXPECT_EQ(Shown(0, 0), Colour(0, 0));
    EXPECT_EQ(Shown(639, 479), Colour(639, 479));
    EXPECT_EQ(Shown(99, 50), Colour(99, 50));
    EXPECT_EQ(Shown(100, 50), presented::ArrowOutline);  // the tip is the hot spot
    EXPECT_EQ(Shown(101, 52), presented::ArrowFill);
    EXPECT_EQ(Shown(110, 50), Colour(110, 50));  // beside the arrow's point
    EXPECT_EQ(framebuffer::Screen(), before) << "the cursor went into the screen array";

    Motion(300, 200);  // a moved cursor is a changed frame
    PumpAndPresent();
    EXPECT_EQ(Shown(100, 50), Colour(100, 50));
    EXPECT_EQ(Shown(300, 200), presented::ArrowOutline);

    backend::CursorRequest(false, false);
    PumpAndPresent();
    EXPECT_EQ(Shown(300, 200), Colour(300, 200));
    EXPECT_EQ(Shown(301, 202), Colour(301, 202));
}

TEST_F(Window, NoArrowWhileThePointerIsOutside) {
    DrawPattern();
    backend::CursorRequest(true, true);
    PumpAndPresent();
    EXPECT_EQ(Shown(0, 0), Colour(0, 0)) << "no arrow at (0, 0) before the pointer ever came in";
    Motion(200, 100);
    PumpAndPresent();
    ASSERT_EQ(Shown(200, 100), presented::ArrowOutline);
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.windowID = WindowId();
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    Push(leave);
    PumpAndPresent();
    EXPECT_EQ(Shown(200, 100), Colour(200, 100));
    Motion(50, 60);  // back in where it enters
    PumpAndPresent();
    EXPECT_EQ(Shown(50, 60), presented::ArrowOutline);
}

TEST_F(Window, OverTheLetterboxBarsTheDesktopPointerShowsAndNoArrow) {
    DrawPattern();
    Resize(1000, 600);  // 1x screen at (180, 60)
    backend::CursorRequest(true, true);
    Motion(500, 300);
    PumpAndPresent();
    ASSERT_EQ(Shown(500, 300), presented::ArrowOutline);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "over the screen only the arrow shows";
    // Left of, above, right of and below the screen, each next to its edge.
    for (auto [x, y] : {std::pair{179, 300}, {500, 59}, {820, 300}, {500, 540}}) {
        SCOPED_TRACE(testing::Message() << "pointer at " << x << "," << y);
        Motion(x, y);
        PumpAndPresent();
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
        // The edge pixels nearest the pointer show the screen, not an arrow pinned there.
        const sdl::ScreenPoint edge = sdl::WindowToScreen(sdl::WindowGeometry(), x, y);
        EXPECT_EQ(Shown(180 + edge.x, 60 + edge.y), Colour(edge.x, edge.y));
        EXPECT_EQ(Shown(500, 300), Colour(320, 240)) << "the arrow left the screen";
    }
    Motion(180, 60);  // the screen's first pixel
    PumpAndPresent();
    EXPECT_EQ(Shown(180, 60), presented::ArrowOutline);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

TEST_F(Window, ADroppedFileIsOfferedAsATuneWithItsWholePath) {
    const std::string path = "/tmp/" + std::string(300, 'd') + "/tune one.zel";
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.windowID = WindowId();
    e.drop.file = SDL_strdup(path.c_str());
    Push(e);
    PumpNow();
    EXPECT_EQ(services::TakeTuneRequest(), path);
    EXPECT_EQ(services::TakeTuneRequest(), "") << "an offer is taken once";
}

TEST_F(Window, PresentsEachDrawingChange) {
    DrawPattern();
    PumpAndPresent();
    const uint32_t old = Colour(5, 5);
    ASSERT_EQ(Shown(5, 5), old);
    uint8_t& pixel = framebuffer::Screen()[5 * framebuffer::Width + 5];
    pixel = static_cast<uint8_t>((pixel + 1) % 16);
    framebuffer::MarkAllChanged();
    PumpAndPresent();
    EXPECT_NE(Colour(5, 5), old);
    EXPECT_EQ(Shown(5, 5), Colour(5, 5));
}

// Pointer moves between two display refreshes become one present, of the last position.
TEST_F(Window, MovesWithinOneRefreshArePresentedOnceAtItsEnd) {
    DrawPattern();
    backend::CursorRequest(true, true);
    PumpAndPresent();  // the whole pattern first: what follows presents only the arrow's boxes
    Motion(100, 50);
    // The refresh counts from the moment this present began.
    std::this_thread::sleep_for(std::chrono::microseconds(sdl::FrameMicros() + 1000));
    const int64_t presented = backend::MonotonicMicros();
    backend::ReadEventsAndPresent();
    ASSERT_EQ(Shown(100, 50), presented::ArrowOutline);
    Motion(200, 100);
    PumpNow();
    Motion(300, 150);
    PumpNow();
    if (backend::MonotonicMicros() - presented >= sdl::FrameMicros())
        GTEST_SKIP() << "the machine took a whole refresh for two pumps";
    EXPECT_EQ(Shown(100, 50), presented::ArrowOutline) << "presented again within one refresh";
    EXPECT_EQ(Shown(200, 100), Colour(200, 100));
    PumpAndPresent();
    EXPECT_EQ(Shown(100, 50), Colour(100, 50));
    EXPECT_EQ(Shown(200, 100), Colour(200, 100)) << "a move that a later one overtook was shown";
    EXPECT_EQ(Shown(300, 150), presented::ArrowOutline);
}

TEST_F(Window, LetterboxesAResizedWindowWithWholePixels) {
    DrawPattern();
    Resize(1000, 600);  // 1x with bars: 180 left and right, 60 above and below
    EXPECT_EQ(Shown(179, 300), 0xFF000000u);
    EXPECT_EQ(Shown(820, 300), 0xFF000000u);
    EXPECT_EQ(Shown(500, 59), 0xFF000000u);
    EXPECT_EQ(Shown(180, 60), Colour(0, 0));
    EXPECT_EQ(Shown(819, 539), Colour(639, 479));

    Resize(1280, 960);  // 2x: each screen pixel is a 2x2 block
    for (auto [x, y] : {std::pair{0, 0}, {7, 3}, {320, 240}, {639, 479}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(Shown(2 * x, 2 * y), Colour(x, y));
        EXPECT_EQ(Shown(2 * x + 1, 2 * y + 1), Colour(x, y));
    }
}

TEST(WindowDriver, OnlyVisibleDriversCountUnlessAsked) {
    EXPECT_TRUE(sdl::DriverShowsWindows("x11", nullptr));
    EXPECT_TRUE(sdl::DriverShowsWindows("wayland", "x11"));
    EXPECT_FALSE(sdl::DriverShowsWindows("offscreen", nullptr));
    EXPECT_FALSE(sdl::DriverShowsWindows("offscreen", "x11"));
    EXPECT_FALSE(sdl::DriverShowsWindows("dummy", ""));
    EXPECT_FALSE(sdl::DriverShowsWindows("dummy", "dummyish"));
    EXPECT_TRUE(sdl::DriverShowsWindows("dummy", "dummy"));
    EXPECT_TRUE(sdl::DriverShowsWindows("offscreen", "OFFSCREEN"));
    EXPECT_TRUE(sdl::DriverShowsWindows("offscreen", "x11,offscreen"));
    EXPECT_FALSE(sdl::DriverShowsWindows(nullptr, nullptr));
}

TEST(WindowDriver, FallingBackToTheOffscreenDriverIsNoDisplay) {
    unsetenv("SDL_VIDEODRIVER");
    // As if SDL had found nothing else: the driver is chosen by a hint, not the variable.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    backend::Start();
    testing::internal::CaptureStderr();
    const bool opened = backend::OpenDisplay();
    const std::string said = testing::internal::GetCapturedStderr();
    backend::CloseDisplay();
    SDL_Quit();
    EXPECT_FALSE(opened);
    EXPECT_EQ(said.rfind("tonquill: no display could be opened: ", 0), 0u) << said;
    EXPECT_NE(said.find("offscreen"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace
