#include "engine/adjust_state_update.h"

#include <cstring>

#include "engine/channel_range_value.h"
#include "host/effect_params.h"
#include "plugin_base/plugin_services.h"

namespace {

// The raw values of the parameters the engine reads besides "Channel Range".
// A parameter that could not be read counts as 0.
struct ParamReadout {
  int32_t channelControl = 0;
  bool colorize = false;
  int32_t colorizeHue = 0;
  int32_t colorizeSaturation = 0;
  int32_t colorizeLightness = 0;
};

int32_t RawValue(const ParamValue& param, int32_t index) {
  switch (index) {
    case ParamChannelControl:
      return param.u.popup.value;
    case ParamColorize:
      return param.u.checkbox.value;
    case ParamColorizeHue:
      return param.u.angle.value;
    default:
      return param.u.slider.value;
  }
}

// Checks out and in one parameter; a failed check-in fails the read too.
int32_t ReadParam(HostInput& in, int32_t index, int32_t* value) {
  ParamValue param{};
  int32_t err = in.checkoutParam(in.effectRef, index, in.time, in.timeStep, in.timeScale, &param);
  if (err != 0) return err;
  int32_t raw = RawValue(param, index);
  err = in.checkinParam(in.effectRef, &param);
  if (err != 0) return err;
  *value = raw;
  return 0;
}

// Reads the popup, the checkbox and the three colourise values in that order;
// the first failure ends the reading and leaves the rest at their defaults.
int32_t ReadParams(HostInput& in, ParamReadout* readout) {
  int32_t colorize = 0;
  int32_t err = ReadParam(in, ParamChannelControl, &readout->channelControl);
  if (err == 0) err = ReadParam(in, ParamColorize, &colorize);
  if (err == 0) readout->colorize = colorize != 0;
  if (err == 0) err = ReadParam(in, ParamColorizeHue, &readout->colorizeHue);
  if (err == 0) err = ReadParam(in, ParamColorizeSaturation, &readout->colorizeSaturation);
  if (err == 0) err = ReadParam(in, ParamColorizeLightness, &readout->colorizeLightness);
  return err;
}

// The whole part of a 16.16 value, dropped toward minus infinity, as the
// control's 16-bit integer.
int32_t WholePart(int32_t raw) {
  return static_cast<int16_t>(raw >> 16);
}

int32_t HueInTurn(int32_t hue) {
  if (hue >= 360) return hue % 360;
  if (hue < 0) return hue + 360 + 360 * ((-hue - 1) / 360);
  return hue;
}

}  // namespace

int32_t UpdateAdjustState(HostInput& in, HostOutput& out, AdjustState& state, bool deep) {
  ParamValue range{};
  int32_t result =
      in.checkoutParam(in.effectRef, ParamChannelRange, in.time, in.timeStep, in.timeScale, &range);
  if (result != 0) return result;

  HostHandle handle = range.u.arbitrary.value;
  if (handle != nullptr) {
    const auto* settings = static_cast<const RangeSettings*>(in.utils->lockHandle(handle));
    if (settings == nullptr) {
      ReportErrorString(&in, &out, StrBadParameterValue);
      result = ErrParameter;
    } else {
      ParamReadout readout;
      result = ReadParams(in, &readout);
      state.channelControl = readout.channelControl;
      if (readout.colorize) {
        state.colorize = 1;
        state.colorizeHue = HueInTurn(WholePart(readout.colorizeHue));
        state.colorizeSaturation = WholePart(readout.colorizeSaturation);
        state.colorizeLightness = WholePart(readout.colorizeLightness);
        if (deep) {
          int32_t err = BuildColorizeTablesDeep(state);
          if (result == 0) result = err;
        } else {
          BuildColorizeTables8(state);
        }
      } else {
        std::memcpy(&state.master, &settings->master, sizeof state.master);
        std::memcpy(state.ranges, settings->ranges, sizeof state.ranges);
        if (deep) {
          BuildTablesDeep(state);
        } else {
          BuildTables8(state);
        }
        state.colorize = 0;
      }
      in.utils->unlockHandle(handle);
    }
  }

  int32_t err = in.checkinParam(in.effectRef, &range);
  if (result == 0) result = err;
  return result;
}
