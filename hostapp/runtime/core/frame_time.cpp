/*
 * Maps a frame to key time and passes it on with the instance's own scale.
 */
#include "runtime/core/frame_time.h"

namespace tintora::host {

void SetKeyTime(Instance& instance, int32_t time) {
  instance.SetTime(time, 1, instance.Params().KeyTimeScale());
}

void SetFrame(Instance& instance, int32_t frame) {
  SetKeyTime(instance, KeyTimeOfFrame(frame));
}

}  // namespace tintora::host
