// The real plug-in in a host that offers the panel's and the control's
// suites, with one instance whose parameters are declared and a panel that
// shows them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/core/flattened_range_fields.h"
#include "runtime/core/host.h"
#include "runtime/core/instance.h"
#include "runtime/core/instance_range_value.h"
#include "runtime/drawing/control_host.h"
#include "runtime/drawing/panel.h"
#include "runtime/drawing/panel_edits.h"
#include "runtime/settings/settings_io.h"
#include "test_support/plugin_instance.h"

// Fields of the flattened "Channel Range" value.
enum RangeField : int {
  FieldFalloffStart = 0,
  FieldRangeStart,
  FieldRangeEnd,
  FieldFalloffEnd,
  FieldHue,
  FieldSaturation,
  FieldLightness
};
// Channel 1 master (fields 0..2), 2 reds .. 7 magentas.
inline int FlattenedFieldOf(int32_t channel, int field) {
  return channel == 1 ? field - FieldHue : tintora::host::FlattenedRangeField(channel - 2, field);
}

class PanelTest : public tintora::test::PluginInstanceTest {
 protected:
  // Tests of a first command without sequence data stop at Params.
  explicit PanelTest(tintora::test::SetUpTo depth = tintora::test::SetUpTo::Sequence)
      : PluginInstanceTest(Options(depth)) {}

  void SetUp() override {
    PluginInstanceTest::SetUp();
    if (HasFatalFailure()) return;
    panel = std::make_unique<tintora::host::ControlPanel>(*instance);
  }

  void TearDown() override {
    panel.reset();
    PluginInstanceTest::TearDown();
  }

  tintora::host::FlattenedRange Range() {
    tintora::host::FlattenedRange flat{};
    EXPECT_EQ(tintora::host::ReadChannelRange(*instance, &flat), 0);
    return flat;
  }
  int32_t RangeField(int32_t channel, int field) {
    return tintora::host::ReadFlattenedField(Range(), FlattenedFieldOf(channel, field));
  }

  void LoadPreset(const tintora::host::Preset& preset) {
    ASSERT_EQ(tintora::host::ApplyPreset(*instance, preset, "test preset"), "");
    panel->ReloadValues();
    panel->ClearCalls();
  }

  tintora::host::EditOutcome Edit(int32_t index, int32_t value) {
    return tintora::host::EditParam(*instance, *panel, index, value);
  }

  std::unique_ptr<tintora::host::ControlPanel> panel;

 private:
  static tintora::test::InstanceOptions Options(tintora::test::SetUpTo depth) {
    tintora::test::InstanceOptions options;
    options.depth = depth;
    options.prepareHost = [](tintora::host::Host& host) {
      tintora::host::RegisterControlSuites(host.Suites());
    };
    return options;
  }
};
