// The session's mix: the host's blend of every render with the image, kept
// in the settings so that undo, saving and the command shown follow it.

#include "runtime/core/mix_blend.h"
#include "studio/session_failures.h"
#include "studio/studio_session.h"

namespace tintora::studio {

Failure StudioSession::SetMix(double mix) {
  if (!host::IsMix(mix)) return Refused(std::string("mix: ") + host::MixExpected);
  std::lock_guard<std::mutex> lock(mutex_);
  if (control_.Dragging()) return Failure{409, "the control is being dragged"};
  host::InstanceSettings before;
  if (Failure failure = CaptureLocked(&before); !failure.ok()) return failure;
  instance_.SetMix(mix);
  ++generation_;
  KeepStepLocked(before);
  return {};
}

}  // namespace tintora::studio
