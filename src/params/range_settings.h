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

// The bodies of the arbitrary-data operations. Each stores its result through
// the pointer it is given (null there: 514, nothing done).
int32_t CopyRangeSettings(HostInput* in, HostOutput* out, HostHandle source, HostHandle* copy);
// `destination` must hold RangeSettingsFlatSize bytes.
int32_t FlattenRangeSettings(HostInput* in, HostOutput* out, HostHandle handle,
                             uint8_t* destination);
int32_t UnflattenRangeSettings(HostInput* in, HostOutput* out, const uint8_t* source,
                               HostHandle* result);
int32_t InterpolateRangeSettings(HostInput* in, HostOutput* out, HostHandle left, HostHandle right,
                                 double t, HostHandle* result);
int32_t CompareRangeSettings(HostInput* in, HostOutput* out, HostHandle first, HostHandle second,
                             int32_t* result);
