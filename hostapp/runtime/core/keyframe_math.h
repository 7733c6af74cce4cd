// Where a moment falls among a parameter's keyframes, and the numbers a
// keyframed parameter takes there. Times are exact rationals (time / scale):
// the request and the keyframes may count in different units per second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/effect_interface.h"

namespace tintora::host {

// One keyframe of a parameter: a number (popup, checkbox, angle, slider as
// the host stores it) or an arbitrary-data value owned by the store.
struct ParamKey {
  int32_t time = 0;  // in key time units
  int32_t number = 0;
  HostHandle handle = nullptr;
};

__extension__ typedef __int128 WideInt;

// `left` is the last key at or before the moment (the first key before it);
// between two keys `right` is the next one and the moment lies `elapsed /
// span` of the way from left to right (0 < elapsed < span). Elsewhere right
// equals left.
struct KeyPosition {
  size_t left = 0;
  size_t right = 0;
  WideInt elapsed = 0;
  WideInt span = 1;

  bool Between() const { return left != right; }
  double Fraction() const { return double(elapsed) / double(span); }
};

// `keys` is non-empty with strictly increasing times; both scales are above 0.
KeyPosition LocateTime(const std::vector<ParamKey>& keys, int32_t keyScale, int32_t time,
                       int32_t timeScale);

// left + (right - left) * elapsed / span, the step rounded to nearest with
// halves away from zero, so a value never leaves the interval of its keys.
int32_t MixFixed(int32_t left, int32_t right, const KeyPosition& position);

// `time` in key units, rounded down when it falls between two of them (and
// taken as it is when timeScale is not above 0).
int32_t ToKeyTime(int32_t time, int32_t timeScale, int32_t keyScale);

}  // namespace tintora::host
