// The SDL backend opened on SDL's dummy video and audio drivers, fed with real SDL
// events.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/input/key_buffer.h"
#include "platform/machine/backend.h"
#include "platform/sdl/window.h"

class SdlBackend : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        backend::Start();
        ASSERT_TRUE(backend::OpenDisplay());
        PumpNow();  // the window's own start-up events
        keybuffer::Clear();
    }

    void TearDown() override { backend::CloseDisplay(); }

    // Pumps once the backend's 1 ms pacing allows it, so everything pushed is handled.
    static void PumpNow() {
        std::this_thread::sleep_for(std::chrono::microseconds(1100));
        backend::ReadEventsAndPresent();
    }

    // Waits out one display refresh first, so a changed frame is presented.
    static void PumpAndPresent() {
        std::this_thread::sleep_for(std::chrono::microseconds(sdl::FrameMicros() + 1000));
        backend::ReadEventsAndPresent();
    }

    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    static Uint32 WindowId() { return SDL_GetWindowID(sdl::Window()); }

    static std::vector<uint8_t> TakeKeys() {
        std::vector<uint8_t> bytes;
        while (!keybuffer::Empty()) bytes.push_back(keybuffer::Pop());
        return bytes;
    }
};
