// The "Channel Range" control: drawn by the plug-in, and the mouse on it.

#include "studio/studio_session.h"

#include <cairo.h>

#include <cmath>

#include "studio/session_failures.h"

namespace tintora::studio {
namespace {

// Mouse positions beyond this are no gesture a user makes on a 256-pixel
// control; the plug-in works them out in 16 bits.
constexpr int32_t MaxControlCoordinate = 4096;

cairo_status_t AppendPngBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Failure StudioSession::DrawControl(Picture* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  out->generation = generation_;
  // The control's tables follow the depth of the image rendered.
  const host::UiOutcome drawn = control_.Draw(previewInput_.record());
  if (drawn.outcome.error != 0) return PluginFailed("drawing the control", drawn.outcome);
  out->png.clear();
  if (cairo_surface_write_to_png_stream(control_.Surface().Cairo(), AppendPngBytes, &out->png) !=
      CAIRO_STATUS_SUCCESS) {
    return Failure{500, "the control could not be encoded"};
  }
  return {};
}

Failure StudioSession::ControlEvent(MouseEvent event, int32_t x, int32_t y, nlohmann::json* reply) {
  // Widened first: the magnitude of the most negative int32_t does not fit.
  if (std::abs(int64_t{x}) > MaxControlCoordinate || std::abs(int64_t{y}) > MaxControlCoordinate) {
    return Refused("the position is far outside the control");
  }
  std::lock_guard<std::mutex> lock(mutex_);
  host::UiOutcome outcome;
  if (event == MouseEvent::Press) {
    host::InstanceSettings before;
    if (Failure failure = CaptureLocked(&before); !failure.ok()) return failure;
    beforeGesture_ = std::move(before);
    outcome = control_.Click(x, y);
  } else {
    outcome = control_.Drag(x, y, event == MouseEvent::Release);
  }
  if (outcome.sent) ++generation_;
  // A whole drag, from the press, is one step.
  if (beforeGesture_ && !control_.Dragging()) {
    KeepStepLocked(*beforeGesture_);
    beforeGesture_.reset();
  }
  if (outcome.outcome.error != 0) return PluginFailed("the control event", outcome.outcome);
  *reply = {{"sent", outcome.sent},
            {"handled", outcome.Handled()},
            {"dragging", control_.Dragging()},
            {"generation", generation_}};
  return {};
}

Failure StudioSession::Press(int32_t x, int32_t y, nlohmann::json* reply) {
  return ControlEvent(MouseEvent::Press, x, y, reply);
}
Failure StudioSession::Move(int32_t x, int32_t y, nlohmann::json* reply) {
  return ControlEvent(MouseEvent::Move, x, y, reply);
}
Failure StudioSession::Release(int32_t x, int32_t y, nlohmann::json* reply) {
  return ControlEvent(MouseEvent::Release, x, y, reply);
}

}  // namespace tintora::studio
