/*
 * Checks what a parameter checkout hands out at a given time, for sliders, popups, checkboxes and
 * the plug-in's range value, and what becomes of the handles involved. A test sets keys on the
 * store, asks through Checkout and Checkin, which use the callbacks the plug-in is given, and
 * compares the live handle count before and after. A handle made for one checkout goes away at its
 * checkin, while one made for a command stays if it becomes a key.
 */
#include <gtest/gtest.h>

#include "instance_fixture.h"
#include "runtime/core/param_store.h"

namespace {

using tintora::host::ParamKey;
using tintora::host::PresetFieldIndex;

const int RedsFalloffStart = PresetFieldIndex("reds.falloffStart");
const int RedsSaturation = PresetFieldIndex("reds.saturation");

using KeyframeTest = InstanceTest;

TEST_F(KeyframeTest, SliderMovesLinearlyBetweenKeysWithRoundingAwayFromZero) {
  // Keys in 1/30 s: 655361 is 10 + 1/65536, so the midpoint is a half step.
  Params().SetKeys(ParamMasterSaturation, {{10, 0}, {20, 655361}, {22, 655358}});
  struct Case {
    int32_t time;
    int32_t timeScale;
    int32_t expected;
  };
  const Case cases[] = {
      {5, 30, 0},          // before the first key
      {10, 30, 0},         // at a key
      {15, 30, 327681},    // 327680.5 rounds up
      {30, 60, 327681},    // the same moment counted in 1/60 s
      {12, 30, 131072},    // 131072.2 rounds down
      {20, 30, 655361},    // at the middle key
      {21, 30, 655359},    // halfway down by 3: a step of -1.5 rounds to -2
      {22, 30, 655358},    // at the last key
      {1000, 30, 655358},  // after the last key
      {-100, 30, 0},       // long before
  };
  // Time and scale are passed together, so 15/30 and 30/60 name the same half second and have to
  // give the same value.
  for (const Case& c : cases) {
    ParamValue out{};
    ASSERT_EQ(Checkout(ParamMasterSaturation, c.time, c.timeScale, &out), 0);
    EXPECT_EQ(out.u.slider.value, c.expected) << c.time << "/" << c.timeScale;
    EXPECT_EQ(Checkin(&out), 0);
  }
}

// These kinds do not interpolate: a value holds until the next key is reached, so the popup is
// still 1 at 9 and becomes 5 at 10. Before the first key that key's value already counts, which is
// why the checkbox is 1 at -5 although its first key is at 4.
TEST_F(KeyframeTest, PopupAndCheckboxHoldUntilTheNextKey) {
  Params().SetKeys(ParamChannelControl, {{0, 1}, {10, 5}});
  Params().SetKeys(ParamColorize, {{4, 1}, {8, 0}});
  const int32_t times[] = {-5, 0, 4, 7, 8, 9, 10, 50};
  const int32_t popup[] = {1, 1, 1, 1, 1, 1, 5, 5};
  const int32_t checkbox[] = {1, 1, 1, 1, 0, 0, 0, 0};
  for (size_t i = 0; i < std::size(times); ++i) {
    ParamValue out{};
    ASSERT_EQ(Checkout(ParamChannelControl, times[i], 30, &out), 0);
    EXPECT_EQ(out.u.popup.value, popup[i]) << times[i];
    EXPECT_EQ(Checkin(&out), 0);
    ASSERT_EQ(Checkout(ParamColorize, times[i], 30, &out), 0);
    EXPECT_EQ(out.u.checkbox.value, checkbox[i]) << times[i];
    EXPECT_EQ(Checkin(&out), 0);
  }
}

// In-between values are made by the plug-in as new handles. At time 2 of 8 the field is 350 + (10
// - 350) * 2 / 8 = 265.
TEST_F(KeyframeTest, ChannelRangeGoesThroughThePluginsInterpolation) {
  Params().SetKeys(ParamChannelRange, {{0, 0, RangeWith(RedsFalloffStart, 350)},
                                       {8, 0, RangeWith(RedsFalloffStart, 10)}});
  // Taken after both keys have their handles, so a checkout shows as exactly one more.
  const size_t live = host.Handles().LiveHandles();
  struct Case {
    int32_t time;
    int32_t expected;
  };
  // A plain number, no wrap-around at 360: the midpoint of 350 and 10 is 180.
  const Case cases[] = {{-3, 350}, {0, 350}, {2, 265}, {4, 180}, {6, 95}, {8, 10}, {40, 10}};
  for (const Case& c : cases) {
    ParamValue out{};
    ASSERT_EQ(Checkout(ParamChannelRange, c.time, 30, &out), 0);
    ASSERT_NE(out.u.arbitrary.value, nullptr);
    // Every checkout hands out a handle of its own.
    EXPECT_NE(out.u.arbitrary.value, Params().Keys(ParamChannelRange)[0].handle);
    EXPECT_NE(out.u.arbitrary.value, Params().Keys(ParamChannelRange)[1].handle);
    EXPECT_EQ(Field(out.u.arbitrary.value, RedsFalloffStart), c.expected) << c.time;
    EXPECT_EQ(host.Handles().LiveHandles(), live + 1);
    EXPECT_EQ(Checkin(&out), 0);
    // Checkin frees the handle made for this checkout and leaves those of the keys alone.
    EXPECT_EQ(host.Handles().LiveHandles(), live);
  }
  EXPECT_EQ(Params().OutstandingCheckouts(), 0);
}

// Without keys the checkout lends the stored handle itself, so checkin ends the loan but must not
// free the value.
TEST_F(KeyframeTest, UnanimatedRangeIsHandedOutAsItIs) {
  ParamValue out{};
  ASSERT_EQ(Checkout(ParamChannelRange, 7, 30, &out), 0);
  EXPECT_EQ(out.u.arbitrary.value, CurrentRange());
  EXPECT_EQ(Params().OutstandingCheckouts(), 1);
  EXPECT_EQ(Checkin(&out), 0);
  EXPECT_EQ(Params().OutstandingCheckouts(), 0);
  EXPECT_NE(CurrentRange(), nullptr);
  EXPECT_EQ(Checkin(&out), ErrParameter);  // nothing left to check in
}

TEST_F(KeyframeTest, HandlesStillCheckedOutAreFreedAtTeardown) {
  Params().SetKeys(ParamChannelRange, {{0, 0, RangeWith(RedsFalloffStart, 300)}});
  ParamValue out{};
  ASSERT_EQ(Checkout(ParamChannelRange, 0, 30, &out), 0);
  // The checkout is left open on purpose: closing and global teardown together have to release its
  // handle too.
  EXPECT_EQ(instance->Close().error, 0);
  EXPECT_EQ(instance->Send(CmdGlobalTeardown).error, 0);
  EXPECT_EQ(host.Handles().LiveHandles(), 0u);
  // A late checkin is still accepted, although the handle is already gone.
  EXPECT_EQ(Checkin(&out), 0);
  instance.reset();
}

TEST_F(KeyframeTest, PluginEditOfAnAnimatedRangeBecomesAKeyAtTheCurrentTime) {
  Params().SetKeys(ParamChannelRange, {{0, 0, RangeWith(RedsFalloffStart, 350)},
                                       {10, 0, RangeWith(RedsFalloffStart, 10)}});
  Params().Value(ParamChannelControl).u.popup.value = 2;  // reds
  Params().Value(ParamMasterSaturation).u.slider.value = -40 * 65536;
  // Halfway between the keys at 0 and 10, so the value the command works on is an interpolated
  // one.
  instance->SetTime(5, 1, 30);
  const size_t live = host.Handles().LiveHandles();
  UserChangedParamExtra extra{ParamMasterSaturation};
  tintora::host::Outcome changed = instance->Send(CmdUserChangedParam, &extra);
  ASSERT_EQ(changed.error, 0);
  EXPECT_EQ(changed.changeFlags[ParamChannelRange], ChangeFlagValueChanged);

  // The handle the command was given is kept as the new key.
  const std::vector<ParamKey>& keys = Params().Keys(ParamChannelRange);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[1].time, 5);
  // The interpolated handle became the key; a second copy would make this live + 2.
  EXPECT_EQ(host.Handles().LiveHandles(), live + 1);
  EXPECT_EQ(Field(keys[1].handle, RedsSaturation), -40);
  // The new key keeps the interpolated field, (350 + 10) / 2 = 180, next to the edited saturation.
  EXPECT_EQ(Field(keys[1].handle, RedsFalloffStart), 180);
  // The edit must not reach back into the neighbouring key.
  EXPECT_EQ(Field(keys[0].handle, RedsSaturation), 0);

  // A command that changes nothing leaves the keys and no handle behind.
  UserChangedParamExtra popup{ParamChannelControl};
  EXPECT_EQ(instance->Send(CmdUserChangedParam, &popup).error, 0);
  EXPECT_EQ(Params().Keys(ParamChannelRange).size(), 3u);
  EXPECT_EQ(host.Handles().LiveHandles(), live + 1);
}

TEST_F(KeyframeTest, CommandIsRefusedWhenAnAnimatedValueCannotBeMade) {
  Params().SetKeys(ParamChannelRange, {{0, 0, RangeWith(RedsFalloffStart, 350)}});
  const size_t live = host.Handles().LiveHandles();
  // 1 makes the next handle allocation fail. A range with even a single key needs a handle of its
  // own for the command, so the command cannot start; 0 switches the fault off again.
  host.Handles().Faults().Set(tintora::host::FaultPoint::NewHandle, 1);
  EXPECT_EQ(instance->Send(CmdUpdateParamsUi).error, ErrOutOfMemory);
  EXPECT_EQ(host.Handles().LiveHandles(), live);
  host.Handles().Faults().Set(tintora::host::FaultPoint::NewHandle, 0);
}

}  // namespace
