// The stored form of the "Channel Range" value, as projects, presets and
// hosts keep it: 45 big-endian int32 fields, 180 bytes. Master hue,
// saturation and lightness come first, then for each of the six ranges (reds,
// yellows, greens, cyans, blues, magentas) falloffStart, rangeStart,
// rangeEnd, falloffEnd, hue, saturation, lightness.
#pragma once

#include <cstddef>

constexpr size_t FlattenedRangeBytes = 180;
constexpr int FlattenedRangeFields = 45;
constexpr int FlattenedMasterFields = 3;
constexpr int FlattenedFieldsPerRange = 7;
constexpr int FlattenedRangeCount = 6;

static_assert(FlattenedRangeFields ==
              FlattenedMasterFields + FlattenedFieldsPerRange * FlattenedRangeCount);
static_assert(FlattenedRangeBytes == 4 * FlattenedRangeFields);
