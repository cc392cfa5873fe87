// A started machine in graphics mode, for tests of the graphics library and of the
// drawing code without running the whole program.
#pragma once

#include <gtest/gtest.h>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "tests/support/graphics.h"

class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        ASSERT_TRUE(testsupport::StartGraphics());
    }
    void TearDown() override { graph::CloseGraph(); }

    static uint8_t At(int x, int y) { return headless::Pixel(x, y); }
    // How many pixels of the screen have this colour.
    static int Count(uint8_t colour) {
        int n = 0;
        for (int y = 0; y < graph::ScreenHeight; ++y)
            for (int x = 0; x < graph::ScreenWidth; ++x) n += At(x, y) == colour;
        return n;
    }
};
