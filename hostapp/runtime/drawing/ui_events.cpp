/*
 * Builds UI event records and works out where the handles of the range control can be clicked.
 * HueToBarOffset places a hue on the bar, ZoneOf widens that to a handle's click zone, and
 * GrabOffset searches the zone for a point that no earlier handle covers.
 */
#include "runtime/drawing/ui_events.h"

#include <cstdlib>

#include "host/effect_params.h"
namespace tintora::host {

namespace {

// Left edge relative to the endpoint's offset, and width, by click order.
constexpr int32_t ZoneOffset[4] = {-8, -2, -2, 0};
constexpr int32_t ZoneWidth[4] = {8, 4, 4, 8};

}  // namespace

UiEventRecord MakeUiEvent(int32_t kind, UiContextHandle context, const EffectRect& frame) {
  UiEventRecord event{};
  event.context = context;
  event.kind = kind;
  event.paramIndex = ParamChannelRange;
  event.frame = frame;
  return event;
}

int32_t HueToBarOffset(int32_t hue) {
  int64_t h = hue;
  // Brings the hue into 0..360: 361 becomes 1, 721 becomes 1 and -1 becomes 359. The 64-bit copy
  // keeps the negation below from overflowing.
  if (h > 360) h -= 360 * (1 + (h - 361) / 360);
  if (h < 0) h += 360 * (1 + (-h - 1) / 360);
  // The plug-in's own arithmetic, so that a handle is found where it is drawn.
  constexpr double perDegree = 0.7111111111111111;
  const double x = h <= 180 ? double(h) * perDegree + 128 + 0.5 : double(h - 180) * perDegree + 0.5;
  return int32_t(x);
}

HandleZone ZoneOf(const RangeEndpoints& endpoints, int which) {
  int32_t start = HueToBarOffset(endpoints[size_t(which)]) + ZoneOffset[which];
  // A zone that starts left of the bar moves to its right end: hue 181 for handle 0 gives 1 - 8 =
  // -7, hence 249. Such a zone can run past the bar, and GrabOffset skips those offsets.
  if (start < 0) start += ControlWidth;
  return {start, ZoneWidth[which]};
}

std::optional<int32_t> GrabOffset(const RangeEndpoints& endpoints, int which) {
  const HandleZone zone = ZoneOf(endpoints, which);
  const int32_t middle = zone.start + zone.width / 2;
  std::optional<int32_t> best;
  for (int32_t offset = zone.start; offset < zone.start + zone.width; ++offset) {
    if (offset < 0 || offset >= ControlWidth) continue;
    bool covered = false;
    for (int earlier = 0; earlier < which; ++earlier) {
      covered = covered || ZoneOf(endpoints, earlier).Contains(offset);
    }
    if (covered) continue;
    if (!best || std::abs(offset - middle) < std::abs(*best - middle)) best = offset;
  }
  return best;
}

}  // namespace tintora::host
