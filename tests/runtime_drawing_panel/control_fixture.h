// The panel fixture with the control of the "Channel Range" parameter and
// the world suite its drawing asks for the output's depth.
#pragma once

#include "panel_fixture.h"
#include "runtime/core/frame_render.h"
#include "runtime/core/world.h"
#include "runtime/core/world_suite.h"
#include "runtime/drawing/control_host.h"
#include "runtime/drawing/control_surface.h"

class ControlTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    host.Suites().Add(TEVRA_WORLD_SUITE, WorldSuiteVersion, tintora::host::GetWorldSuite2());
    control = std::make_unique<tintora::host::ControlHost>(*instance);
  }
  void TearDown() override {
    control.reset();
    PanelTest::TearDown();
  }

  // A one-pixel output world of that depth, for the control's tables.
  EffectWorld* OutputWorld(int32_t bits) {
    EXPECT_EQ(tintora::host::OwnedWorld::Make(1, 1, tintora::host::PixelFormatForBits(bits), world),
              0);
    return world.record();
  }

  // The instance's own state follows its parameters at a render, as after
  // loading settings in a host that shows the frame.
  void RenderOnce() {
    tintora::host::OwnedWorld in, out;
    const uint32_t format = tintora::host::PixelFormatForBits(8);
    ASSERT_EQ(tintora::host::OwnedWorld::Make(1, 1, format, in), 0);
    ASSERT_EQ(tintora::host::OwnedWorld::Make(1, 1, format, out), 0);
    tintora::host::FrameRender frame;
    frame.input = in.record();
    frame.output = out.record();
    ASSERT_EQ(tintora::host::RenderFrameAt(*instance, frame).error, 0);
  }
  void SetRange(const tintora::host::FlattenedRange& flat) {
    ASSERT_EQ(tintora::host::WriteChannelRange(*instance, flat), 0);
    RenderOnce();
  }

  tintora::host::Rgba8 Pixel(int32_t x, int32_t y) { return control->Surface().PixelAt(x, y); }

  tintora::host::OwnedWorld world;
  std::unique_ptr<tintora::host::ControlHost> control;
};
