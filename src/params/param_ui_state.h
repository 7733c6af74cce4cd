// Keeps what the host shows for the channel controls and the colourise
// controls in step with the "Channel Control" popup and the "Colorize"
// checkbox, through the host's parameter-utilities suite.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"
#include "params/range_settings.h"

// Private copies of params[0..9] for one command.
int32_t SnapshotParams(ParamValue** params, ParamValue* copies);

// Names parameters 3, 4, 5 with texts firstNameIndex.. (negative: keep the
// names) and shows the amounts of `channel` (1..7; anything else keeps the
// values).
int32_t ShowChannelOnSliders(HostInput* in, HostOutput* out, ParamValue* copies,
                             const RangeSettings* settings, int32_t firstNameIndex,
                             int32_t channel);

// Greys the colourise controls or the channel controls, by the checkbox.
int32_t ApplyColorizeUiState(HostInput* in, HostOutput* out, ParamValue* copies);

// The UpdateParamsUi command.
int32_t HandleUpdateParamsUi(HostInput* in, HostOutput* out, ParamValue** params,
                             EffectWorld* output);
