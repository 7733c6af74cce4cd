/*
 * Pushes names, values and greyed states to the host's controls by editing private parameter
 * copies and refreshing each control from its copy. An update first makes sure sequence data
 * exists, snapshots the parameters and locks the range value. It then fills the three channel
 * sliders from the selected channel, and finally sets the greyed states from the colorize
 * checkbox. Both steps share the same copies, so what the first writes is still there when the
 * second refreshes the same controls.
 */
#include "params/param_ui_state.h"

#include <limits>

#include "engine/adjust_state.h"
#include "engine/sequence_data.h"
#include "host/effect_params.h"
#include "host/service_suites.h"
#include "kest/kest.h"
#include "plugin_base/host_suites.h"
#include "plugin_base/plugin_services.h"

namespace {

// A stored amount as the 16.16 value a control shows. A loaded value may hold
// any integer: saturate instead of overflowing.
int32_t AsFixed(int32_t amount) {
  // Widening before the multiplication keeps the product exact: 40000 becomes 2621440000, which is
  // above the int32 maximum and is held at 2147483647.
  int64_t fixed = int64_t{amount} * 65536;
  if (fixed > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (fixed < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(fixed);
}

// Brings master and range amounts into one shape so that the caller needs no special case. The
// channel must be valid, because it indexes the ranges unchecked.
HslAmounts ChannelAmounts(const RangeSettings& settings, int32_t channel) {
  if (channel == ChannelMaster) return settings.master;
  const ColorRange& range = settings.ranges[channel - ChannelReds];
  return HslAmounts{range.hue, range.saturation, range.lightness};
}

bool IsChannel(int32_t channel) {
  return channel >= ChannelMaster && channel <= ChannelMagentas;
}

void Rename(HostInput* in, ParamValue& copy, int32_t textIndex) {
  // A translation may be longer than the name field: cut it to fit first.
  char name[ParamNameCapacity];
  Kest_CopyString(GetTableString(in, textIndex), sizeof name, name);
  in->utils->copyText(copy.name, name);
}

// The returned suite may be used only when *err is 0; callers test that before calling through it.
const ParamUtilsSuite3* AcquireParamUtils(HostInput* in, HostOutput* out, int32_t* err) {
  const void* suite = nullptr;
  *err = AcquireSuite(in, out, TEVRA_PARAM_UTILS_SUITE, ParamUtilsSuiteVersion,
                      GetTableString(in, StrBadParameterValue), &suite);
  return static_cast<const ParamUtilsSuite3*>(suite);
}

void ReleaseParamUtils(HostInput* in, HostOutput* out) {
  ReleaseSuite(in, out, TEVRA_PARAM_UTILS_SUITE, ParamUtilsSuiteVersion,
               GetTableString(in, StrBadParameterValue));
}

}  // namespace

int32_t SnapshotParams(ParamValue** params, ParamValue* copies) {
  for (int i = 0; i < ParamCount; ++i) {
    // A null entry becomes a zeroed record, so later code can index each copy without a null test.
    // The copy is shallow: a handle inside it still refers to the host's block.
    copies[i] = params[i] != nullptr ? *params[i] : ParamValue{};
  }
  return 0;
}

int32_t ShowChannelOnSliders(HostInput* in, HostOutput* out, ParamValue* copies,
                             const RangeSettings* settings, int32_t firstNameIndex,
                             int32_t channel) {
  int32_t err = 0;
  const ParamUtilsSuite3* suite = AcquireParamUtils(in, out, &err);
  if (err == 0) {
    HslAmounts amounts{};
    if (IsChannel(channel)) amounts = ChannelAmounts(*settings, channel);
    const int32_t shown[3] = {amounts.hue, amounts.saturation, amounts.lightness};
    for (int k = 0; k < 3 && err == 0; ++k) {
      // Relies on hue, saturation and lightness having consecutive indices (3, 4, 5) in the same
      // order as the shown array.
      ParamValue& copy = copies[ParamMasterHue + k];
      if (firstNameIndex >= 0) Rename(in, copy, firstNameIndex + k);
      if (IsChannel(channel)) {
        // Hue is an angle control and the other two are sliders, so the value goes into a
        // different union member.
        if (k == 0) {
          copy.u.angle.value = AsFixed(shown[k]);
        } else {
          copy.u.slider.value = AsFixed(shown[k]);
        }
      }
      err = suite->RefreshParamUi(in->effectRef, ParamMasterHue + k, &copy);
    }
  }
  ReleaseParamUtils(in, out);
  return err;
}

int32_t ApplyColorizeUiState(HostInput* in, HostOutput* out, ParamValue* copies) {
  // Only the low byte of the checkbox counts: 1 and 257 read as on, 256 as off.
  const bool colorizeOn = (copies[ParamColorize].u.checkbox.value & 0xFF) != 0;
  int32_t err = 0;
  const ParamUtilsSuite3* suite = AcquireParamUtils(in, out, &err);
  if (err != 0) {
    ReleaseParamUtils(in, out);
    return err;
  }
  static constexpr int32_t order[] = {
      ParamColorizeHue, ParamColorizeSaturation, ParamColorizeLightness, ParamChannelControl,
      ParamMasterHue,   ParamMasterSaturation,   ParamMasterLightness};
  for (int32_t index : order) {
    // Works by enum order: the colorize sliders are 7 to 9, and the other controls in the list lie
    // below them. The checkbox itself is not in the list, so its own greyed state is never changed
    // here.
    const bool isColorizeControl = index >= ParamColorizeHue;
    const bool greyed = isColorizeControl ? !colorizeOn : colorizeOn;
    ParamValue& copy = copies[index];
    if (greyed) {
      copy.uiFlags |= UiDisabled;
    } else {
      // Clears just the one bit and keeps the other flags. The complement is computed as an int,
      // hence the cast back to 16 bits.
      copy.uiFlags &= static_cast<uint16_t>(~UiDisabled);
    }
    err = suite->RefreshParamUi(in->effectRef, index, &copy);
  }
  ReleaseParamUtils(in, out);
  return err;
}

int32_t HandleUpdateParamsUi(HostInput* in, HostOutput* out, ParamValue** params,
                             EffectWorld* output) {
  if (params == nullptr) return ErrNullArgument;
  if (in->sequenceData == nullptr) {
    int32_t err = ResetSequenceData(in, out, params, output);
    if (err != 0) return err;
    in->sequenceData = out->sequenceData;
  }
  ParamValue copies[ParamCount];
  SnapshotParams(params, copies);

  HostHandle handle = copies[ParamChannelRange].u.arbitrary.value;
  // Without a range value the command succeeds early, so neither the sliders nor the greyed states
  // are refreshed.
  if (handle == nullptr) return 0;
  const auto* settings = static_cast<const RangeSettings*>(in->utils->lockHandle(handle));
  if (settings == nullptr) {
    ReportErrorString(in, out, StrBadParameterValue);
    return ErrOutOfMemory;
  }

  const int32_t channel = copies[ParamChannelControl].u.popup.value;
  static_cast<AdjustState*>(*in->sequenceData)->channelControl = channel;
  if (IsChannel(channel)) ShowChannelOnSliders(in, out, copies, settings, 3 * channel - 2, channel);
  // Must follow the slider step and use the same copies: each refresh sends name and value along
  // with the flags, so fresh copies would bring the old names and amounts back.
  int32_t result = ApplyColorizeUiState(in, out, copies);

  in->utils->unlockHandle(handle);
  return result;
}
