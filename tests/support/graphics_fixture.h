// A started machine in graphics mode, for tests of the graphics library and of the
// drawing code without running the whole program.
#pragma once

#include <gtest/gtest.h>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"

class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        platform::StartMachine();
        int16_t driver = graph::VGA, mode = graph::VGAHi;
        ASSERT_GE(graph::RegisterBGIdriver(graph::EgaVgaDriver()), 0);
        ASSERT_GE(graph::RegisterBGIfont(graph::SmallStrokeFont()), 0);
        ASSERT_GE(graph::RegisterBGIfont(graph::GothicStrokeFont()), 0);
        graph::InitGraph(driver, mode, " ");
        ASSERT_EQ(graph::GraphResult(), graph::grOk);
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
