// The "Channel Range" parameter's value (engine/channel_range_value.h) as an
// arbitrary-data parameter: made, copied, compared, interpolated, and
// flattened (what projects store) with each integer big-endian.
#pragma once

#include <cstdint>

#include "engine/channel_range_value.h"
#include "host/effect_interface.h"
#include "host/flattened_range.h"

constexpr uint32_t RangeSettingsFlatSize = FlattenedRangeBytes;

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
