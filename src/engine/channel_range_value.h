// The "Channel Range" parameter's value as a host handle holds it: master
// amounts and six colour ranges, 45 signed 32-bit integers in native byte
// order. The engine reads its amounts and ranges straight from it.
#pragma once

#include "engine/adjust_state.h"
#include "host/flattened_range.h"

struct RangeSettings {
  HslAmounts master;
  ColorRange ranges[RangeCount];
};
// The same 45 fields, in the same order, as the stored form.
static_assert(sizeof(RangeSettings) == FlattenedRangeBytes);
