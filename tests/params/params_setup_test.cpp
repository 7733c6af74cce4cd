/*
 * Runs ParamsSetup against a FakeHost and checks what the host was given: the parameters in order,
 * the parameter count and the custom control. The host numbers parameters from 1 while declared
 * starts at 0, so parameter p is found at declared[p - 1]. The failure tests make one declaration,
 * handle allocation or lock fail, then check that setup stops there, leaves the count unwritten
 * and keeps no handle that the host did not receive.
 */
#include "shell/params_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_host.h"
#include "params/range_settings.h"

namespace {

// Slider values are 16.16 fixed point: 25 becomes 25 * 65536 = 1638400. Negative limits scale the
// same way.
constexpr int32_t Fixed(int32_t whole) {
  return whole * 65536;
}

struct Declared {
  int32_t type;
  uint16_t uiFlags;
  int32_t paramFlags;
  const char* name;
};

// Index 1 to 9, as the host must see them.
const Declared Expected[] = {
    {ParamTypePopup, 0x00, 0x42, "text 26"},  {ParamTypeArbitrary, 0x02, 0x00, "text 28"},
    {ParamTypeAngle, 0x04, 0x42, "text 1"},   {ParamTypeSlider, 0x04, 0x42, "text 2"},
    {ParamTypeSlider, 0x04, 0x42, "text 3"},  {ParamTypeCheckbox, 0x00, 0x42, ""},
    {ParamTypeAngle, 0x00, 0x20, "text 23"},  {ParamTypeSlider, 0x20, 0x20, "text 24"},
    {ParamTypeSlider, 0x20, 0x20, "text 25"},
};

bool AllZero(const void* bytes, size_t size) {
  const auto* b = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < size; ++i) {
    if (b[i] != 0) return false;
  }
  return true;
}

// Checks one slider whose current value equals its default and whose valid range equals its
// visible range. The arguments are whole numbers; Fixed scales them here.
void ExpectSlider(const ParamValue& param, int32_t min, int32_t max, int32_t value) {
  const SliderValue& s = param.u.slider;
  EXPECT_EQ(s.value, Fixed(value)) << param.id;
  EXPECT_EQ(s.defaultValue, Fixed(value)) << param.id;
  EXPECT_EQ(s.validMin, Fixed(min)) << param.id;
  EXPECT_EQ(s.sliderMin, Fixed(min)) << param.id;
  EXPECT_EQ(s.validMax, Fixed(max)) << param.id;
  EXPECT_EQ(s.sliderMax, Fixed(max)) << param.id;
  EXPECT_EQ(s.precision, 0) << param.id;
  EXPECT_EQ(s.displayFlags, 0) << param.id;
  EXPECT_TRUE(AllZero(s.valueText, sizeof s.valueText)) << param.id;
  EXPECT_TRUE(AllZero(s.valueDescription, sizeof s.valueDescription)) << param.id;
}

TEST(ParamsSetup, DeclaresNineParametersAndTheControl) {
  FakeHost host;
  host.ServeStrings();
  ASSERT_EQ(ParamsSetup(&host.in, &host.out, nullptr, nullptr), 0);
  ASSERT_EQ(host.declared.size(), 9u);
  // One more than the nine declarations, because index 0 is counted without being declared here.
  EXPECT_EQ(host.out.numParams, 10);

  for (int i = 0; i < 9; ++i) {
    const ParamValue& param = host.declared[i];
    const Declared& expected = Expected[i];
    // The id is one above the parameter's index, so the first entry, index 1, has id 2.
    EXPECT_EQ(param.id, i + 2);
    EXPECT_EQ(param.type, expected.type) << param.id;
    EXPECT_EQ(param.uiFlags, expected.uiFlags) << param.id;
    EXPECT_EQ(param.paramFlags, expected.paramFlags) << param.id;
    EXPECT_STREQ(param.name, expected.name) << param.id;
    // Checks from the terminator to the end of the buffer, so no stray bytes follow the name. For
    // the checkbox, whose name is empty, that is the whole buffer.
    EXPECT_TRUE(
        AllZero(param.name + std::strlen(param.name), sizeof param.name - std::strlen(param.name)))
        << param.id;
    const bool customControl = i + 1 == ParamChannelRange;
    EXPECT_EQ(param.uiWidth, customControl ? 256 : 0) << param.id;
    EXPECT_EQ(param.uiHeight, customControl ? 38 : 0) << param.id;
  }

  const PopupValue& popup = host.declared[0].u.popup;
  EXPECT_EQ(popup.value, 1);
  EXPECT_EQ(popup.numChoices, 7);
  EXPECT_EQ(popup.defaultChoice, 1);
  EXPECT_STREQ(popup.items, "text 27");

  const ArbitraryValue& range = host.declared[1].u.arbitrary;
  EXPECT_EQ(range.dataId, 1234);
  EXPECT_EQ(range.refcon, static_cast<intptr_t>(3735928559u));
  EXPECT_EQ(range.value, nullptr);
  ASSERT_NE(range.defaultValue, nullptr);
  const RangeSettings defaults = DefaultRangeSettings();
  // The block is read without a lock, so this check leaves the lock count asserted at the end as
  // it was.
  EXPECT_EQ(std::memcmp(host.Block(range.defaultValue), &defaults, sizeof defaults), 0);

  for (int index : {ParamMasterHue, ParamColorizeHue}) {
    EXPECT_EQ(host.declared[index - 1].u.angle.value, 0);
    EXPECT_EQ(host.declared[index - 1].u.angle.defaultValue, 0);
  }
  ExpectSlider(host.declared[ParamMasterSaturation - 1], -100, 100, 0);
  ExpectSlider(host.declared[ParamMasterLightness - 1], -100, 100, 0);
  ExpectSlider(host.declared[ParamColorizeSaturation - 1], 0, 100, 25);
  ExpectSlider(host.declared[ParamColorizeLightness - 1], -100, 100, 0);

  const CheckboxValue& colorize = host.declared[ParamColorize - 1].u.checkbox;
  EXPECT_EQ(colorize.value, 0);
  EXPECT_EQ(colorize.defaultValue, 0);
  EXPECT_STREQ(colorize.label, "text 22");

  ASSERT_EQ(host.customUi.size(), 1u);
  EXPECT_EQ(host.customUi[0].reserved, 0);
  EXPECT_EQ(host.customUi[0].eventInterest, 4);
  EXPECT_TRUE(AllZero(host.customUi[0].hostReserved, sizeof host.customUi[0].hostReserved));
  EXPECT_EQ(host.LocksHeld(), 0);
  // This also covers the declarations and texts: FakeHost counts an AddParam index other than -1
  // and a text request with the wrong reference as misuse.
  EXPECT_EQ(host.misuse, 0);
}

TEST(ParamsSetup, AFailedDeclarationStopsAtOnce) {
  for (int k = 1; k <= 9; ++k) {
    FakeHost host;
    // ServeStrings is not called here, so setup also has to get through with no text callback.
    host.failAddParamAt = k;
    EXPECT_EQ(ParamsSetup(&host.in, &host.out, nullptr, nullptr), FakeHost::AddParamError) << k;
    // With k = 4, three parameters were accepted and the fourth was refused. When the refused one
    // is the channel range itself, its default handle already exists and must be disposed, which
    // the handle count below checks.
    EXPECT_EQ(host.declared.size(), static_cast<size_t>(k - 1)) << k;
    EXPECT_EQ(host.out.numParams, -1) << k;
    EXPECT_TRUE(host.customUi.empty()) << k;
    // Only a declared "Channel Range" keeps its default value.
    EXPECT_EQ(host.LiveHandles(), k > ParamChannelRange ? 1 : 0) << k;
    EXPECT_EQ(host.misuse, 0) << k;
  }
}

TEST(ParamsSetup, AFailedDefaultValueReportsBadValue) {
  for (bool failLock : {false, true}) {
    FakeHost host;
    (failLock ? host.failLockAt : host.failNewHandleAt) = 1;
    EXPECT_EQ(ParamsSetup(&host.in, &host.out, nullptr, nullptr), ErrOutOfMemory);
    // Only the popup was declared: the default value is made for the second parameter, before that
    // is offered to the host. In the lock round the handle has been allocated by then and has to
    // be given back.
    EXPECT_EQ(host.declared.size(), 1u);
    EXPECT_EQ(host.out.numParams, -1);
    EXPECT_TRUE(host.out.flags & OutFlagShowMessage);
    EXPECT_STREQ(host.out.message, "Bad parameter value");
    EXPECT_EQ(host.LiveHandles(), 0);
  }
}

}  // namespace
