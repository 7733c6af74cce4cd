// The panel fixture with the control of the "Channel Range" parameter and
// the world suite its drawing asks for the output's depth.
#pragma once

#include "panel/panel_fixture.h"
#include "runtime/control_host.h"
#include "runtime/control_surface.h"
#include "runtime/world.h"
#include "runtime/world_suite.h"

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

  tintora::host::Rgba8 Pixel(int32_t x, int32_t y) { return control->Surface().PixelAt(x, y); }

  tintora::host::OwnedWorld world;
  std::unique_ptr<tintora::host::ControlHost> control;
};
