// The "Channel Range" value in its stored form (host/flattened_range.h), read
// and written field by field. The host never reads the value's handles: it
// sees only these bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/flattened_range.h"

namespace tintora::host {

constexpr size_t FlatRangeBytes = FlattenedRangeBytes;
using FlatRange = std::array<uint8_t, FlatRangeBytes>;

constexpr int FlatRangeFields = FlattenedRangeFields;
constexpr int FlatMasterFields = FlattenedMasterFields;
constexpr int FlatFieldsPerRange = FlattenedFieldsPerRange;
constexpr int FlatRangeCount = FlattenedRangeCount;

// The field `field` (0..6) of colour range `range` (0 reds .. 5 magentas).
constexpr int FlatRangeField(int range, int field) {
  return FlatMasterFields + FlatFieldsPerRange * range + field;
}

int32_t ReadFlatField(const FlatRange& flat, int field);
void WriteFlatField(FlatRange& flat, int field, int32_t value);

// The documented default value: amounts 0, the six default ranges.
FlatRange DefaultFlatRange();

}  // namespace tintora::host
