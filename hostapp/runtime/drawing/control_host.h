// The host's side of the "Channel Range" control: a surface to draw on, the
// context record that leads the plug-in to it, and the mouse gestures sent
// as UiEvent commands, with the continuation slots the host keeps from a
// click through its drags.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"
#include "runtime/core/instance.h"
#include "runtime/core/suites.h"
#include "runtime/drawing/control_surface.h"
#include "runtime/drawing/drawing_kit_host.h"
#include "runtime/drawing/ui_events.h"

namespace tintora::host {

// Offers the parameter-utilities suite and the drawing kit's suites (drawing,
// custom UI, overlay theme) in `suites`.
void RegisterControlSuites(SuiteRegistry& suites);

struct UiOutcome {
  bool sent = false;  // drags are sent only while the plug-in asks for them
  Outcome outcome;
  int32_t outFlags = 0;
  bool keepDragging = false;

  bool Handled() const { return (outFlags & UiOutFlagHandled) != 0; }
};

class ControlHost {
 public:
  // The control at `frame` in the effect-controls window; the surface covers
  // the window from (0, 0) to the frame's right and bottom edges.
  explicit ControlHost(Instance& instance,
                       EffectRect frame = EffectRect{0, 0, ControlWidth, ControlHeight});
  ControlHost(const ControlHost&) = delete;
  ControlHost& operator=(const ControlHost&) = delete;

  const EffectRect& Frame() const { return frame_; }
  ControlSurface& Surface() { return surface_; }
  DrawingKit& Kit() { return kit_; }
  void SetWindowKind(int32_t windowKind) { context_.windowKind = windowKind; }
  // Without a drawing reference the context has nothing to draw on.
  void SetDrawingAttached(bool attached) { context_.hostData = attached ? drawRef_ : nullptr; }

  // Clears the surface and sends a draw event; `output` is the world whose
  // depth the control's tables follow (null: none).
  UiOutcome Draw(EffectWorld* output = nullptr);
  // A press at window position (x, y): starts a gesture.
  UiOutcome Click(int32_t x, int32_t y);
  // A move with the button held; `last` ends the gesture. Not sent unless
  // the plug-in asked for drags.
  UiOutcome Drag(int32_t x, int32_t y, bool last);
  bool Dragging() const { return dragging_; }
  const UiEventRecord& LastEvent() const { return last_; }

  // A whole gesture on handle `which` (EndpointIndex) of `endpoints`, the
  // selected range's endpoints as drawn: press on the handle, move to bar
  // offset `target`, release there. The outcome of the first event that
  // failed or was not answered as a mouse expects, else of the last drag.
  UiOutcome DragHandle(const RangeEndpoints& endpoints, int which, int32_t target);

 private:
  UiOutcome Send(UiEventRecord& event, EffectWorld* output);

  Instance& instance_;
  EffectRect frame_;
  ControlSurface surface_;  // outlives the kit, which draws on it
  DrawingKit kit_;
  _VELLUM_DrawRef* drawRef_ = nullptr;
  UiContextRecord context_{};
  UiContextRecord* contextPointer_ = &context_;
  int64_t continuation_[4] = {};
  bool dragging_ = false;
  UiEventRecord last_{};
};

}  // namespace tintora::host
