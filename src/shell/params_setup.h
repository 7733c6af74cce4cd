// Declares the effect's parameters to the host.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"

// Parameter indices, in declaration order; index 0 is the host's input layer.
enum ParamIndex : int32_t {
  ParamInput = 0,
  ParamChannelControl = 1,
  ParamChannelRange = 2,
  ParamMasterHue = 3,
  ParamMasterSaturation = 4,
  ParamMasterLightness = 5,
  ParamColorize = 6,
  ParamColorizeHue = 7,
  ParamColorizeSaturation = 8,
  ParamColorizeLightness = 9,
  ParamCount = 10,
};

int32_t ParamsSetup(HostInput* in, HostOutput* out, ParamValue** params, EffectWorld* output);
