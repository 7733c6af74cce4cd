/*
 * Keeps each field as four bytes, highest first, at byte 4 * field, so the stored form is the same
 * on any machine. The default value is built through the same writer.
 */
#include "runtime/core/flattened_range_fields.h"

namespace tintora::host {

namespace {

// falloffStart, rangeStart, rangeEnd, falloffEnd of reds ... magentas.
constexpr int32_t DefaultEndpoints[FlattenedRangeCount][4] = {
    {315, 345, 15, 45},   {15, 45, 75, 105},    {75, 105, 135, 165},
    {135, 165, 195, 225}, {195, 225, 255, 285}, {255, 285, 315, 345},
};

}  // namespace

int32_t ReadFlattenedField(const FlattenedRange& flat, int field) {
  // The offset is not checked, so field must lie within the array.
  const uint8_t* b = flat.data() + 4 * field;
  const uint32_t bits = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
  return static_cast<int32_t>(bits);
}

void WriteFlattenedField(FlattenedRange& flat, int field, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  uint8_t* b = flat.data() + 4 * field;
  // For example, 315 is 0x13B and is stored as 00 00 01 3B.
  b[0] = static_cast<uint8_t>(bits >> 24);
  b[1] = static_cast<uint8_t>(bits >> 16);
  b[2] = static_cast<uint8_t>(bits >> 8);
  b[3] = static_cast<uint8_t>(bits);
}

FlattenedRange DefaultFlattenedRange() {
  FlattenedRange flat{};
  for (int range = 0; range < FlattenedRangeCount; ++range) {
    // Only fields 0 to 3 are written; the master fields and fields 4 to 6 keep the zeros of
    // flat{}.
    for (int i = 0; i < 4; ++i)
      WriteFlattenedField(flat, FlattenedRangeField(range, i), DefaultEndpoints[range][i]);
  }
  return flat;
}

}  // namespace tintora::host
