/*
 * Places a moment among keyframes and mixes whole numbers there, using integers throughout.
 * LocateTime yields the position that MixFixed applies, while ToKeyTime turns a moment into the
 * time a key is stored at. The 128-bit intermediates hold products of 32-bit times, scales and
 * values without overflow.
 */
#include "runtime/core/keyframe_math.h"

#include <algorithm>

namespace tintora::host {

namespace {

// time / timeScale minus key / keyScale, over a common denominator.
WideInt Offset(int32_t time, int32_t timeScale, int32_t key, int32_t keyScale) {
  return WideInt(time) * keyScale - WideInt(key) * timeScale;
}

WideInt FloorDiv(WideInt a, WideInt b) {
  WideInt q = a / b;
  // Division truncates towards zero, so -7 / 2 gives -3 and is lowered to -4.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

KeyPosition LocateTime(const std::vector<ParamKey>& keys, int32_t keyScale, int32_t time,
                       int32_t timeScale) {
  KeyPosition position;
  // The first key later than the moment; keys are in time order, so a
  // look with many keys is searched, not walked.
  const size_t after =
      size_t(std::partition_point(keys.begin(), keys.end(),
                                  [&](const ParamKey& key) {
                                    return Offset(time, timeScale, key.time, keyScale) >= 0;
                                  }) -
             keys.begin());
  // Also taken when the moment is exactly on the last key.
  if (after == 0 || after == keys.size()) {
    position.left = position.right = after == 0 ? 0 : keys.size() - 1;
    return position;
  }
  position.left = after - 1;
  if (Offset(time, timeScale, keys[position.left].time, keyScale) == 0) {
    position.right = position.left;
    return position;
  }
  position.right = after;
  position.elapsed = Offset(time, timeScale, keys[position.left].time, keyScale);
  // Scaled to match elapsed: for 15/30 between keys 10 and 20 at scale 24, elapsed is 60 and span
  // 300, a fifth of the way.
  position.span = (WideInt(keys[after].time) - keys[position.left].time) * timeScale;
  return position;
}

int32_t MixFixed(int32_t left, int32_t right, const KeyPosition& position) {
  if (!position.Between()) return left;
  const WideInt product = (WideInt(right) - left) * position.elapsed;
  const WideInt magnitude = product < 0 ? -product : product;
  // Halfway from 0 to -5, magnitude 5 and span 2 give 12 / 4 = 3, so the result is -3.
  const WideInt rounded = (2 * magnitude + position.span) / (2 * position.span);
  return int32_t(WideInt(left) + (product < 0 ? -rounded : rounded));
}

int32_t ToKeyTime(int32_t time, int32_t timeScale, int32_t keyScale) {
  if (timeScale <= 0) return time;
  const WideInt scaled = FloorDiv(WideInt(time) * keyScale, timeScale);
  if (scaled > INT32_MAX) return INT32_MAX;
  if (scaled < INT32_MIN) return INT32_MIN;
  return int32_t(scaled);
}

}  // namespace tintora::host
