// Frame numbers as moments of the host. Frame F of a sequence is the moment F
// in the instance's keyframe time units (ParamStore::KeyTimeScale()), whatever
// that scale is: a key put at time F is met exactly at frame F, and frames
// between two keys fall between them in whole steps.
#pragma once

#include <cstdint>

#include "runtime/core/instance.h"

namespace tintora::host {

constexpr int32_t KeyTimeOfFrame(int32_t frame) {
  return frame;
}
constexpr int32_t FrameOfKeyTime(int32_t time) {
  return time;
}

// Makes `time`, in keyframe units, the moment the instance's commands carry.
void SetKeyTime(Instance& instance, int32_t time);
void SetFrame(Instance& instance, int32_t frame);

}  // namespace tintora::host
