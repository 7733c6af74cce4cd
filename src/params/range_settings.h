// The "Channel Range" parameter's value: master amounts and six colour ranges,
// 45 signed 32-bit integers. In a host handle it is held in native byte order;
// flattened (what projects store) each integer is big-endian.
#pragma once

#include <cstdint>

#include "engine/adjust_state.h"
#include "host/effect_interface.h"

struct RangeSettings {
  HslAmounts master;
  ColorRange ranges[RangeCount];
};
static_assert(sizeof(RangeSettings) == 180);

constexpr uint32_t RangeSettingsFlatSize = 180;

RangeSettings DefaultRangeSettings();

// Answers ArbitraryDataCallback (command 22).
int32_t HandleArbitraryData(HostInput* in, HostOutput* out, ArbitraryDataRequest* request);

// A new handle holding the default value (also the parameter's default).
int32_t CreateDefaultRangeSettings(HostInput* in, HostOutput* out, HostHandle* result);
