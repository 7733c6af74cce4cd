// The "Channel Range" parameter's value as a host handle holds it: master
// amounts and six colour ranges, 45 signed 32-bit integers in native byte
// order. The engine reads its amounts and ranges straight from it.
#pragma once

#include "engine/adjust_state.h"

struct RangeSettings {
  HslAmounts master;
  ColorRange ranges[RangeCount];
};
static_assert(sizeof(RangeSettings) == 180);
