/*
 * Builds one ParamValue for each control and hands it to the host, stopping at the first error.
 * The records start zeroed, get their type and flags from Declaration, their limits from Slider
 * where they have any, and their name from the string table just before addParam. Only when all
 * have been accepted does ParamsSetup report the parameter count and register for the draw events
 * of the custom control.
 */
#include "shell/params_setup.h"

#include "kest/kest.h"
#include "params/range_settings.h"
#include "plugin_base/plugin_services.h"

namespace {

// String-table indices of the declared texts.
constexpr int32_t StrColorizeLabel = 22;
constexpr int32_t StrColorizeHue = 23;
constexpr int32_t StrColorizeSaturation = 24;
constexpr int32_t StrColorizeLightness = 25;
constexpr int32_t StrChannelControl = 26;
constexpr int32_t StrChannelItems = 27;
constexpr int32_t StrChannelRange = 28;
constexpr int32_t StrMasterHue = 1;
constexpr int32_t StrMasterSaturation = 2;
constexpr int32_t StrMasterLightness = 3;

constexpr int16_t RangeDataId = 1234;
// Larger than a signed 32-bit integer can hold, so it keeps this value only where intptr_t has 64
// bits.
constexpr intptr_t RangeRefcon = 3735928559;
// The bar geometry spreads 360 degrees of hue over 256 columns, so this width has to change
// together with that mapping.
constexpr int16_t RangeControlWidth = 256;
constexpr int16_t RangeControlHeight = 38;

// Converts to 16.16 fixed point: 100 becomes 6553600. Whole values outside -32768..32767 would
// overflow the 32-bit result.
constexpr int32_t Fixed(int32_t whole) {
  return whole * 65536;
}

// Zeroing the whole record first means that a field no caller sets, such as the value of an angle
// or of the checkbox, reaches the host as 0.
ParamValue Declaration(int32_t index, ParamType type, uint16_t uiFlags, int32_t paramFlags) {
  ParamValue param{};
  param.id = ParamIdentifierOf(index);
  param.type = type;
  param.uiFlags = uiFlags;
  param.paramFlags = paramFlags;
  return param;
}

// The range the host accepts and the range the slider shows are set to the same limits, and the
// starting value equals the default.
ParamValue Slider(int32_t index, uint16_t uiFlags, int32_t paramFlags, const SliderLimits& limits) {
  ParamValue param = Declaration(index, ParamTypeSlider, uiFlags, paramFlags);
  SliderValue& slider = param.u.slider;
  slider.value = Fixed(limits.defaultValue);
  slider.validMin = slider.sliderMin = Fixed(limits.min);
  slider.validMax = slider.sliderMax = Fixed(limits.max);
  slider.defaultValue = Fixed(limits.defaultValue);
  return param;
}

ParamValue Angle(int32_t index, uint16_t uiFlags, int32_t paramFlags) {
  return Declaration(index, ParamTypeAngle, uiFlags, paramFlags);
}

// Names the parameter and hands it to the host.
int32_t Declare(HostInput* in, ParamValue& param, int32_t nameIndex) {
  // The name goes into the record's own buffer of ParamNameCapacity; if the copy fails, the host
  // never sees the parameter.
  int32_t err = Kest_CopyString(GetTableString(in, nameIndex), ParamNameCapacity, param.name);
  if (err != 0) return err;
  return in->addParam(in->effectRef, -1, &param);
}

// The items text is passed on as a pointer, not copied here, and numChoices has to agree with the
// number of entries in it.
int32_t DeclareChannelControl(HostInput* in, const char* items) {
  ParamValue param = Declaration(ParamChannelControl, ParamTypePopup, 0,
                                 ParamFlagHostDefined02 | ParamFlagReportChanges);
  param.u.popup.value = 1;
  param.u.popup.numChoices = ChannelChoices;
  param.u.popup.defaultChoice = 1;
  param.u.popup.items = items;
  return Declare(in, param, StrChannelControl);
}

int32_t DeclareChannelRange(HostInput* in, HostOutput* out) {
  ParamValue param = Declaration(ParamChannelRange, ParamTypeArbitrary, UiFlagCustomControl, 0);
  param.uiWidth = RangeControlWidth;
  param.uiHeight = RangeControlHeight;
  // The name is copied before the default value exists, so an error up to this point has nothing
  // to dispose of.
  int32_t err = Kest_CopyString(GetTableString(in, StrChannelRange), ParamNameCapacity, param.name);
  if (err != 0) return err;
  HostHandle defaults = nullptr;
  err = CreateDefaultRangeSettings(in, out, &defaults);
  if (err != 0) return err;
  param.u.arbitrary.dataId = RangeDataId;
  param.u.arbitrary.defaultValue = defaults;
  param.u.arbitrary.refcon = RangeRefcon;
  err = in->addParam(in->effectRef, -1, &param);
  // A declaration the host refused does not take the default value along.
  if (err != 0) in->utils->disposeHandle(defaults);
  return err;
}

// Goes to addParam directly instead of through Declare: the text is the checkbox label, and the
// parameter's name stays empty.
int32_t DeclareColorize(HostInput* in, const char* label) {
  ParamValue param = Declaration(ParamColorize, ParamTypeCheckbox, 0,
                                 ParamFlagHostDefined02 | ParamFlagReportChanges);
  param.u.checkbox.label = label;
  return in->addParam(in->effectRef, -1, &param);
}

// The order of the addParam calls is the order in which the host receives the parameters, while
// each identifier comes from the parameter's index. Code elsewhere picks parameters by index, so
// moving a declaration means checking the index constants too.
int32_t DeclareAll(HostInput* in, HostOutput* out) {
  const char* label = GetTableString(in, StrColorizeLabel);
  const char* items = GetTableString(in, StrChannelItems);
  // The popup, the Colorize checkbox and the three master controls all carry this pair of flags;
  // the channel range and the three Colorize values do not.
  const int32_t reported = ParamFlagHostDefined02 | ParamFlagReportChanges;

  int32_t err = DeclareChannelControl(in, items);
  if (err != 0) return err;
  if ((err = DeclareChannelRange(in, out)) != 0) return err;

  ParamValue masterHue = Angle(ParamMasterHue, UiFlagHostDefined04, reported);
  if ((err = Declare(in, masterHue, StrMasterHue)) != 0) return err;
  ParamValue masterSaturation =
      Slider(ParamMasterSaturation, UiFlagHostDefined04, reported, MasterSaturationLimits);
  if ((err = Declare(in, masterSaturation, StrMasterSaturation)) != 0) return err;
  ParamValue masterLightness =
      Slider(ParamMasterLightness, UiFlagHostDefined04, reported, MasterLightnessLimits);
  if ((err = Declare(in, masterLightness, StrMasterLightness)) != 0) return err;

  if ((err = DeclareColorize(in, label)) != 0) return err;

  ParamValue colorizeHue = Angle(ParamColorizeHue, 0, ParamFlagHostDefined20);
  if ((err = Declare(in, colorizeHue, StrColorizeHue)) != 0) return err;
  // The checkbox starts at 0, so this slider and the lightness slider below begin disabled.
  ParamValue colorizeSaturation =
      Slider(ParamColorizeSaturation, UiDisabled, ParamFlagHostDefined20, ColorizeSaturationLimits);
  if ((err = Declare(in, colorizeSaturation, StrColorizeSaturation)) != 0) return err;
  ParamValue colorizeLightness =
      Slider(ParamColorizeLightness, UiDisabled, ParamFlagHostDefined20, ColorizeLightnessLimits);
  return Declare(in, colorizeLightness, StrColorizeLightness);
}

}  // namespace

int32_t ParamsSetup(HostInput* in, HostOutput* out, ParamValue** /*params*/,
                    EffectWorld* /*output*/) {
  int32_t err = DeclareAll(in, out);
  if (err != 0) return err;
  // Set only after the last declaration was accepted; an error above leaves the count untouched.
  out->numParams = ParamCount;
  CustomUiRecord record{};
  record.eventInterest = CustomUiEventsDraw;
  return in->registerCustomUi(in->effectRef, &record);
}
