// The "Channel Range" value in its stored form (host/flattened_range.h), read
// and written field by field. The host never reads the value's handles: it
// sees only these bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/flattened_range.h"

namespace tintora::host {

using FlattenedRange = std::array<uint8_t, FlattenedRangeBytes>;

// The field `field` (0..6) of colour range `range` (0 reds .. 5 magentas).
constexpr int FlattenedRangeField(int range, int field) {
  return FlattenedMasterFields + FlattenedFieldsPerRange * range + field;
}

int32_t ReadFlattenedField(const FlattenedRange& flat, int field);
void WriteFlattenedField(FlattenedRange& flat, int field, int32_t value);

// The documented default value: amounts 0, the six default ranges.
FlattenedRange DefaultFlattenedRange();

}  // namespace tintora::host
