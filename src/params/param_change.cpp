/*
 * Applies one user edit so that the stored range value and the displayed controls agree. Data
 * flows two ways: a hue, saturation or lightness edit is written into the locked range block,
 * while a new channel choice is recorded in the sequence data and brings that channel's stored
 * amounts onto the sliders. Display refreshes use private copies of the parameters, whereas edits
 * reach the host's records. Sequence data is created first if absent, because the channel case
 * writes through it.
 */
#include "params/param_change.h"

#include "engine/adjust_state.h"
#include "engine/sequence_data.h"
#include "host/effect_params.h"
#include "params/param_ui_state.h"
#include "params/range_settings.h"
#include "plugin_base/plugin_services.h"

namespace {

bool IsChannel(int32_t channel) {
  return channel >= ChannelMaster && channel <= ChannelMagentas;
}

// The field of `settings` that control `index` (3, 4 or 5) edits for `channel`.
int32_t& EditedAmount(RangeSettings& settings, int32_t channel, int32_t index) {
  // The channel must have passed IsChannel, since it is used as an array index below without a
  // further check.
  if (channel == ChannelMaster) {
    if (index == ParamMasterHue) return settings.master.hue;
    if (index == ParamMasterSaturation) return settings.master.saturation;
    return settings.master.lightness;
  }
  ColorRange& range = settings.ranges[channel - ChannelReds];
  if (index == ParamMasterHue) return range.hue;
  if (index == ParamMasterSaturation) return range.saturation;
  return range.lightness;
}

// The whole part of a control's 16.16 value: its signed upper 16 bits.
int32_t WholePart(const ParamValue& param, int32_t index) {
  int32_t raw = index == ParamMasterHue ? param.u.angle.value : param.u.slider.value;
  // The shift rounds down, not toward zero: 25.75 gives 25, but -0.5 (raw -32768) gives -1.
  return static_cast<int16_t>(raw >> 16);
}

// Writes to the host's own record; a mark on one of the private copies would be lost when the
// command returns.
void MarkRangeChanged(ParamValue** params) {
  params[ParamChannelRange]->id = ChangeFlagValueChanged;
}

}  // namespace

int32_t HandleUserChangedParam(HostInput* in, HostOutput* out, ParamValue** params,
                               EffectWorld* output, void* extra) {
  if (params == nullptr || extra == nullptr) return ErrNullArgument;
  for (int i = 0; i < ParamCount; ++i) {
    if (params[i] == nullptr) return ErrNullArgument;
  }
  if (in->sequenceData == nullptr) {
    int32_t err = ResetSequenceData(in, out, params, output);
    if (err != 0) return err;
    in->sequenceData = out->sequenceData;
  }
  ParamValue copies[ParamCount];
  SnapshotParams(params, copies);

  HostHandle handle = params[ParamChannelRange]->u.arbitrary.value;
  if (handle == nullptr) return 0;
  auto* settings = static_cast<RangeSettings*>(in->utils->lockHandle(handle));
  if (settings == nullptr) {
    ReportErrorString(in, out, StrBadParameterValue);
    return ErrOutOfMemory;
  }

  const int32_t changed = static_cast<const UserChangedParamExtra*>(extra)->paramIndex;
  const int32_t channel = params[ParamChannelControl]->u.popup.value;
  switch (changed) {
    case ParamChannelControl:
      static_cast<AdjustState*>(*in->sequenceData)->channelControl = channel;
      if (IsChannel(channel)) {
        // Each channel has three consecutive name texts: channel 1 starts at text 1, channel 2 at
        // 4 and channel 7 at 19.
        ShowChannelOnSliders(in, out, copies, settings, 3 * channel - 2, channel);
      }
      break;
    case ParamMasterHue:
    case ParamMasterSaturation:
    case ParamMasterLightness:
      if (IsChannel(channel)) {
        EditedAmount(*settings, channel, changed) = WholePart(*params[changed], changed);
      }
      MarkRangeChanged(params);
      break;
    case ParamColorize:
      ApplyColorizeUiState(in, out, copies);
      break;
    default:
      MarkRangeChanged(params);
      break;
  }

  in->utils->unlockHandle(handle);
  return 0;
}
