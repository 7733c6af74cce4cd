// The effect's parameters by index, in declaration order; index 0 is the
// host's input layer. Every area reads parameters by these.
#pragma once

#include <cstdint>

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
