// The effect's parameters as it declares them to a host: their indices, the
// identifier each carries, and the values each allows. The plug-in declares
// from this header and a host reads it to know the same facts without asking.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"

extern "C" {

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

// The identifier declared with a parameter (ParamValue.id).
constexpr int32_t ParamIdentifierOf(int32_t index) {
  return index + 1;
}

// The channel popup: master, then the six colour ranges.
constexpr int32_t ChannelChoices = 7;

// A slider's valid values and default, in whole units (percent); the
// declaration holds them as 16.16.
struct SliderLimits {
  int32_t min;
  int32_t max;
  int32_t defaultValue;
};

constexpr SliderLimits MasterSaturationLimits = {-100, 100, 0};
constexpr SliderLimits MasterLightnessLimits = {-100, 100, 0};
constexpr SliderLimits ColorizeSaturationLimits = {0, 100, 25};
constexpr SliderLimits ColorizeLightnessLimits = {-100, 100, 0};

}  // extern "C"
