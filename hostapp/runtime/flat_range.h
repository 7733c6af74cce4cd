// The "Channel Range" value as the plug-in flattens it: master hue,
// saturation, lightness, then six ranges of falloffStart, rangeStart,
// rangeEnd, falloffEnd, hue, saturation, lightness; each a big-endian int32.
// The host never reads the value's handles: it sees only these bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tintora::host {

constexpr size_t FlatRangeBytes = 180;
using FlatRange = std::array<uint8_t, FlatRangeBytes>;

constexpr int FlatRangeFields = 45;
constexpr int FlatMasterFields = 3;
constexpr int FlatFieldsPerRange = 7;
constexpr int FlatRangeCount = 6;

// The field `field` (0..6) of colour range `range` (0 reds .. 5 magentas).
constexpr int FlatRangeField(int range, int field) {
  return FlatMasterFields + FlatFieldsPerRange * range + field;
}

int32_t ReadFlatField(const FlatRange& flat, int field);
void WriteFlatField(FlatRange& flat, int field, int32_t value);

// The documented default value: amounts 0, the six default ranges.
FlatRange DefaultFlatRange();

}  // namespace tintora::host
