/*
 * Plays the window's side of a custom control: it builds draw, click and drag events, passes them
 * through Send and reads the answer back out of the same record. A click starts a gesture; its
 * continuation slots and keep-dragging answer are stored, and each drag passes the slots on and
 * stores them again. Drags are sent only while the last answer asked for more.
 */
#include "runtime/drawing/control_host.h"

#include <algorithm>
#include <cstring>

#include "runtime/drawing/panel_commands.h"
#include "runtime/drawing/param_ui_suite.h"

namespace tintora::host {

void RegisterControlSuites(SuiteRegistry& suites) {
  suites.Add(TEVRA_PARAM_UTILS_SUITE, ParamUtilsSuiteVersion, ParamUtilsSuite());
  const struct {
    const char* name;
    int32_t version;
  } kit[] = {
      {VELLUM_DRAW_SUITE, VellumDrawSuiteVersion},
      {VELLUM_SUPPLIER_SUITE, VellumSupplierSuiteVersion},
      {VELLUM_SURFACE_SUITE, VellumSurfaceSuiteVersion},
      {VELLUM_PATH_SUITE, VellumPathSuiteVersion},
      {TEVRA_CUSTOM_UI_SUITE, CustomUiSuiteVersion},
      {TEVRA_OVERLAY_THEME_SUITE, OverlayThemeSuiteVersion},
  };
  for (const auto& suite : kit) {
    suites.Add(suite.name, suite.version, FindDrawingKitSuite(suite.name, suite.version));
  }
}

ControlHost::ControlHost(Instance& instance, EffectRect frame)
    : instance_(instance),
      frame_(frame),
      surface_(std::max(frame.right, ControlWidth), std::max(frame.bottom, ControlHeight)) {
  drawRef_ = kit_.AttachSurface(surface_);
  context_.windowKind = WindowKindEffectControls;
  context_.hostData = drawRef_;
}

UiOutcome ControlHost::Send(UiEventRecord& event, EffectWorld* output) {
  UiOutcome result;
  result.sent = true;
  // The command may write its answer into event, so the flags, keepDragging and last_ are taken
  // only after it returns.
  result.outcome = SendParamCommand(instance_, CmdUiEvent, output, &event);
  result.outFlags = event.outFlags;
  result.keepDragging = event.keepDragging != 0;
  last_ = event;
  return result;
}

UiOutcome ControlHost::Draw(EffectWorld* output) {
  surface_.Clear();
  UiEventRecord event = MakeUiEvent(UiEventDraw, &contextPointer_, frame_);
  UiOutcome result = Send(event, output);
  // Slots of pens and paths released during the draw become reusable only once the event is over.
  kit_.DiscardReleased();
  return result;
}

UiOutcome ControlHost::Click(int32_t x, int32_t y) {
  UiEventRecord event = MakeUiEvent(UiEventClick, &contextPointer_, frame_);
  event.mouseX = x;
  event.mouseY = y;
  UiOutcome result = Send(event, nullptr);
  std::memcpy(continuation_, event.continuation, sizeof continuation_);
  dragging_ = result.outcome.error == 0 && result.keepDragging;
  return result;
}

UiOutcome ControlHost::Drag(int32_t x, int32_t y, bool last) {
  // The default outcome has sent false, which tells a skipped drag from a failed one.
  if (!dragging_) return {};
  UiEventRecord event = MakeUiEvent(UiEventDrag, &contextPointer_, frame_);
  event.mouseX = x;
  event.mouseY = y;
  event.lastDrag = last ? 1 : 0;
  std::memcpy(event.continuation, continuation_, sizeof continuation_);
  UiOutcome result = Send(event, nullptr);
  std::memcpy(continuation_, event.continuation, sizeof continuation_);
  // The last drag ends the gesture even if the plug-in asks for more.
  dragging_ = !last && result.outcome.error == 0 && result.keepDragging;
  return result;
}

UiOutcome ControlHost::DragHandle(const RangeEndpoints& endpoints, int which, int32_t target) {
  UiOutcome none;
  std::optional<int32_t> grab = GrabOffset(endpoints, which);
  if (!grab) return none;
  // The press is at mid-height of the handle band; with frame_.left 10 and a grab offset of 4, it
  // lands at x 14.
  const int32_t y = frame_.top + (HandleBandTop + HandleBandBottom) / 2;
  UiOutcome click = Click(frame_.left + *grab, y);
  if (click.outcome.error != 0 || !dragging_) return click;
  UiOutcome move = Drag(frame_.left + target, y, false);
  if (move.outcome.error != 0 || !dragging_) return move;
  return Drag(frame_.left + target, y, true);
}

}  // namespace tintora::host
