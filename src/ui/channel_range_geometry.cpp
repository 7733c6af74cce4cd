/*
 * Maps between hues in degrees and columns of a 256-column bar with hue 0 in the middle, and
 * places and moves the handles on it. A drag goes from column to hue through BarXToHue, then
 * through DraggedEndpoint, which uses ClampEndpoint to hold the hue between its neighbours on the
 * colour circle. Drawing and clicking go the other way, through HueToBarX and HandleRectOf.
 */
#include "ui/channel_range_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Endpoints come from stored settings and may hold any 32-bit value; the
// arithmetic on them is done in 64 bits so that no step can overflow.

// Smallest k >= 0 with excess - 360k <= 0.
int64_t TurnsToRemove(int64_t excess) {
  // Rounds up to whole turns: an excess of 1 or 360 takes one turn, 361 takes two, and 0 or less
  // takes none.
  return excess > 0 ? (excess + 359) / 360 : 0;
}

int32_t Saturate32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t HueToBarX(int32_t hue) {
  int64_t h = hue;
  // These two steps bring any hue into 0..360, with 720 becoming 360 and -1 becoming 359. Hues 0
  // and 360 both land on column 128, 90 on 192 and 180 on 256.
  if (h > 360) h -= 360 * (1 + (h - 361) / 360);
  if (h < 0) h += 360 * (1 + (-h - 1) / 360);
  const double factor = 0.7111111111111111;  // 256 / 360
  const double x = h <= 180 ? static_cast<double>(h) * factor + 128 + 0.5
                            : static_cast<double>(h - 180) * factor + 0.5;
  return static_cast<int32_t>(x);
}

int32_t BarXToHue(int32_t x) {
  int64_t offset = x;
  // Wraps once only, enough for a pointer up to one bar width outside. Column 128 gives hue 0, 192
  // gives 90, 256 gives 180 and 0 gives 179. This is not an exact inverse of HueToBarX: column 64
  // gives 269, which maps back to 63.
  if (offset < 0) offset += 256;
  if (offset > 256) offset -= 256;
  double h = offset >= 128 ? static_cast<double>(offset - 128) * 1.40625
                           : static_cast<double>(offset) * 1.40625 + 179.0;
  if (h > 360) h -= 360;
  if (h < 0) h += 360;
  // Far outside the bar the hue may not fit 32 bits; converting it then
  // would be undefined, so it is held at the nearest representable value.
  const double rounded = std::trunc(h + 0.5);
  return static_cast<int32_t>(std::clamp(rounded, -2147483648.0, 2147483647.0));
}

void ClampEndpoint(int32_t lo, int32_t hi, int32_t old, int32_t* value) {
  int64_t low = lo;
  int64_t high = hi;
  const int64_t before = old;
  int64_t hue = *value;
  // Shifts the limits by whole turns until low <= before <= high, so a range across 0 needs no
  // special case. With old 350 and limits 331 and 14, high becomes 374.
  if (low > before) low -= 360 * (1 + (low - before - 1) / 360);
  if (high < before) high += 360 * (1 + (before - high - 1) / 360);
  // Moves the new hue to the turn nearest the old one. In that example 20 becomes 380, is cut to
  // 374, and the last two steps return it as 14, within 0..359.
  hue -= 360 * TurnsToRemove(hue - (before + 179));
  hue += 360 * TurnsToRemove((before - 179) - hue);
  if (hue < low) {
    hue = low;
  } else if (hue > high) {
    hue = high;
  }
  hue -= 360 * TurnsToRemove(hue - 359);
  hue += 360 * TurnsToRemove(-hue);
  *value = static_cast<int32_t>(hue);
}

namespace {

// One mapping serves both reading and writing an endpoint, so the two cannot disagree.
constexpr int32_t ColorRange::*EndpointMember(RangeEndpoint endpoint) {
  switch (endpoint) {
    case RangeEndpoint::FalloffStart:
      return &ColorRange::falloffStart;
    case RangeEndpoint::RangeStart:
      return &ColorRange::rangeStart;
    case RangeEndpoint::RangeEnd:
      return &ColorRange::rangeEnd;
    case RangeEndpoint::FalloffEnd:
      break;
  }
  return &ColorRange::falloffEnd;
}

}  // namespace

int32_t EndpointValue(const ColorRange& range, RangeEndpoint endpoint) {
  return range.*EndpointMember(endpoint);
}

int32_t& EndpointField(ColorRange& range, RangeEndpoint endpoint) {
  return range.*EndpointMember(endpoint);
}

// The code comes from a slot the host keeps, so an unknown value is expected and gives null, which
// callers must check.
const EndpointHandle* HandleOfDragCode(int64_t code) {
  for (const EndpointHandle& handle : EndpointHandles) {
    if (handle.dragCode == code) return &handle;
  }
  return nullptr;
}

int32_t HandleLeftEdge(const ColorRange& range, const EndpointHandle& handle) {
  const int32_t edge = HueToBarX(EndpointValue(range, handle.endpoint)) + handle.offset;
  // An edge left of the bar reappears at its right end: -2 becomes BarWidth - 2.
  return edge < 0 ? edge + BarWidth : edge;
}

int16_t Position16(int32_t base, int32_t offset) {
  // Truncating each term first keeps the sum far from int overflow; the
  // final conversion wraps modulo 2^16.
  return static_cast<int16_t>(static_cast<int16_t>(base) + static_cast<int16_t>(offset));
}

HandleRect HandleRectOf(int32_t frameLeft, int32_t frameTop, const ColorRange& range,
                        const EndpointHandle& handle) {
  const int32_t edge = HandleLeftEdge(range, handle);
  // The right side is not wrapped back into the bar, so a handle near the end may reach past it.
  return {Position16(frameTop, HandleBandTop), Position16(frameLeft, edge),
          Position16(frameTop, HandleBandBottom), Position16(frameLeft, edge + handle.width)};
}

int32_t DraggedEndpoint(const ColorRange& range, const EndpointHandle& handle, int32_t hue) {
  // The limits lie one degree inside the neighbours, so endpoints cannot meet; saturation keeps
  // the step from overflowing on extreme stored values.
  const int32_t lo = Saturate32(int64_t{EndpointValue(range, handle.lower)} + 1);
  const int32_t hi = Saturate32(int64_t{EndpointValue(range, handle.upper)} - 1);
  int32_t moved = hue;
  ClampEndpoint(lo, hi, EndpointValue(range, handle.endpoint), &moved);
  return moved;
}
