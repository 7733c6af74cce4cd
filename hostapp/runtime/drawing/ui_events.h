// The records the host sends with UiEvent, and where the handles of the
// "Channel Range" control sit, as a user finds them on the drawn control.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "host/effect_interface.h"

namespace tintora::host {

constexpr int32_t ControlWidth = 256;
constexpr int32_t ControlHeight = 38;
// Rows of the handle band relative to the control's top edge.
constexpr int32_t HandleBandTop = 14;
constexpr int32_t HandleBandBottom = 24;  // first row below

// A fresh event of `kind` for the Channel Range parameter (index 2).
UiEventRecord MakeUiEvent(int32_t kind, UiContextHandle context, const EffectRect& frame);

// Where a hue is drawn on the control's bars: offset 1..256 from the left
// edge (hue 0 at 128, 180 at 256, 181 at 1).
int32_t HueToBarOffset(int32_t hue);

// The four endpoints of a colour range, in the order the control looks for a
// hit: falloffStart, rangeStart, rangeEnd, falloffEnd.
enum EndpointIndex : int {
  FalloffStartEnd = 0,
  RangeStartEnd = 1,
  RangeEndEnd = 2,
  FalloffEndEnd = 3
};
using RangeEndpoints = std::array<int32_t, 4>;

struct HandleZone {
  int32_t start;  // bar offset of the left edge
  int32_t width;
  bool Contains(int32_t offset) const { return start <= offset && offset < start + width; }
};

HandleZone ZoneOf(const RangeEndpoints& endpoints, int which);

// The bar offset nearest to the middle of handle `which` where a click picks
// that handle (within the bar, not under a handle earlier in the click
// order); nothing when every point of it is covered.
std::optional<int32_t> GrabOffset(const RangeEndpoints& endpoints, int which);

}  // namespace tintora::host
