/*
 * Routes the control's events and keeps two copies of the endpoints in step: the arbitrary
 * parameter value that the host stores, and the AdjustState in the sequence data. A click finds
 * the handle under the pointer and leaves its drag code, the pointer position and the frame's left
 * edge in the event's continuation slots. Each drag event reads those slots, moves the endpoint,
 * rebuilds the tables and writes the endpoints back to the parameter.
 */
#include "ui/channel_range_events.h"

#include <algorithm>
#include <exception>

#include "engine/adjust_state.h"
#include "engine/channel_range_value.h"
#include "engine/sequence_data.h"
#include "host/effect_params.h"
#include "kest/kest.h"
#include "plugin_base/plugin_services.h"
#include "ui/channel_range_drawing.h"
#include "ui/channel_range_geometry.h"

namespace {

// Needs sequence data that is not null; HandleUiEvent creates it before a click or drag gets this
// far, and a direct caller has to do the same.
AdjustState& InstanceState(HostInput* in) {
  return *static_cast<AdjustState*>(*in->sequenceData);
}

// Must hold before ranges is indexed with the channel minus ChannelReds.
bool SelectsRange(int32_t channel) {
  return channel >= ChannelReds && channel <= ChannelMagentas;
}

bool IsForChannelRange(const UiEventRecord& event) {
  return event.context != nullptr && *event.context != nullptr &&
         (*event.context)->windowKind == WindowKindEffectControls &&
         event.paramIndex == ParamChannelRange;
}

// Copies the four endpoints of each range and nothing else, so the other fields of the target keep
// their values. It serves both directions, from settings to state and back.
void CopyEndpoints(const ColorRange* from, ColorRange* to) {
  for (int r = 0; r < RangeCount; ++r) {
    to[r].falloffStart = from[r].falloffStart;
    to[r].rangeStart = from[r].rangeStart;
    to[r].rangeEnd = from[r].rangeEnd;
    to[r].falloffEnd = from[r].falloffEnd;
  }
}

// The pointer's distance from the frame's left edge at the click. The slots
// are the host's to keep and may hold anything: keep the offset within the
// control's 16-bit positions.
int32_t DragOffset(const UiEventRecord& event) {
  // With the pointer at 150 and the frame's left edge at 22 the offset is 128, the middle of the
  // bar, which BarXToHue turns into hue 0.
  const int64_t d = event.continuation[1] - event.continuation[2];
  return static_cast<int32_t>(std::clamp<int64_t>(d, -32768, 32767));
}

}  // namespace

bool ClickChannelRange(HostInput* in, HostOutput* /*out*/, ParamValue** params,
                       UiEventRecord* event) {
  const int32_t left = event->frame.left;
  const int32_t top = event->frame.top;
  const int32_t x = event->mouseX;
  const int32_t y = event->mouseY;
  // The band is half open: the left and top edges belong to it, the right and bottom edges do not.
  if (x < Position16(left, 0) || x >= Position16(left, BarWidth) ||
      y < Position16(top, HandleBandTop) || y >= Position16(top, HandleBandBottom)) {
    return false;
  }
  const AdjustState& state = InstanceState(in);
  if (SelectsRange(state.channelControl)) {
    const ColorRange& range = state.ranges[state.channelControl - ChannelReds];
    for (const EndpointHandle& handle : EndpointHandles) {
      const HandleRect zone = HandleRectOf(left, top, range, handle);
      // Only x is tested, since y is already known to be inside the band. Where handles overlap,
      // the first in EndpointHandles wins.
      if (zone.left <= x && x < zone.right) {
        event->continuation[0] = handle.dragCode;
        event->keepDragging = 1;
        params[ParamChannelRange]->id = ChangeFlagValueChanged;
        break;
      }
    }
  }
  // Stored for every click in the band, even one that hits no handle; such a click still counts as
  // handled but does not ask for a drag.
  event->continuation[1] = x;
  event->continuation[2] = left;
  return true;
}

int32_t DragChannelRange(HostInput* in, HostOutput* out, ParamValue** params, UiEventRecord* event,
                         bool* handled) {
  HostHandle handle = params[ParamChannelRange]->u.arbitrary.value;
  // Without a stored value there is nothing to edit, so the event passes as unhandled and without
  // an error.
  if (handle == nullptr) return 0;
  auto* settings = static_cast<RangeSettings*>(in->utils->lockHandle(handle));
  if (settings == nullptr) {
    ReportErrorString(in, out, StrBadParameterValue);
    return ErrOutOfMemory;
  }
  AdjustState& state = InstanceState(in);
  // The parameter value is the source: the state takes its endpoints first, so the move starts
  // from what the host has stored.
  CopyEndpoints(settings->ranges, state.ranges);
  event->keepDragging = 0;
  if (event->lastDrag != 0) {
    // The final event moves nothing and is not reported as handled. It clears the drag code, then
    // still rebuilds the tables and writes the endpoints back.
    event->continuation[0] = DragCodeNone;
  } else {
    // Only the pointer slot is refreshed. The left edge in slot 2 stays as the click stored it, so
    // the offset is measured from the same origin throughout the drag.
    event->continuation[1] = event->mouseX;
    event->keepDragging = 1;
    *handled = true;
    const EndpointHandle* dragged = HandleOfDragCode(event->continuation[0]);
    // Only a colour range has endpoints to move: with Master (or a popup value
    // outside the ranges) selected the drag moves nothing.
    if (dragged != nullptr && SelectsRange(state.channelControl)) {
      ColorRange& range = state.ranges[state.channelControl - ChannelReds];
      EndpointField(range, dragged->endpoint) =
          DraggedEndpoint(range, *dragged, BarXToHue(DragOffset(*event)));
    }
  }
  // The tables depend on the endpoints and are rebuilt after each change, at 8 bits, in the
  // variant the Colorize flag asks for.
  if (state.colorize == 1) {
    BuildColorizeTables8(state);
  } else {
    BuildTables8(state);
  }
  // Has to come before the unlock, because settings points into the locked block.
  CopyEndpoints(state.ranges, settings->ranges);
  params[ParamChannelRange]->id = ChangeFlagValueChanged;
  in->utils->unlockHandle(handle);
  return 0;
}

int32_t HandleUiEvent(HostInput* in, HostOutput* out, ParamValue** params, EffectWorld* output,
                      UiEventRecord* event) {
  if (event == nullptr) return ErrNullArgument;
  const bool pointerEvent = event->kind == UiEventClick || event->kind == UiEventDrag;
  // Draw events do not read params, so only clicks and drags insist on them.
  if (pointerEvent && (params == nullptr || params[ParamChannelRange] == nullptr)) {
    return ErrNullArgument;
  }
  // A drag needs the instance's state as much as a click or a draw does.
  if (in->sequenceData == nullptr && (pointerEvent || event->kind == UiEventDraw)) {
    int32_t err = ResetSequenceData(in, out, params, output);
    if (err != 0) return err;
    // The reset delivers its handle through out, while InstanceState reads it from in.
    in->sequenceData = out->sequenceData;
  }
  switch (event->kind) {
    case UiEventClick:
      if (IsForChannelRange(*event) && ClickChannelRange(in, out, params, event)) {
        event->outFlags |= UiOutFlagHandled;
      }
      return 0;
    case UiEventDrag: {
      if (!IsForChannelRange(*event)) return 0;
      bool handled = false;
      int32_t err = DragChannelRange(in, out, params, event, &handled);
      if (err != 0) return err;
      if (handled) event->outFlags |= UiOutFlagHandled;
      return 0;
    }
    case UiEventDraw:
      // The drawing code reports failure by throwing; here a thrown code or standard exception
      // becomes the return value the host expects.
      try {
        DrawChannelRange(in, out, output, event);
        return 0;
      } catch (int32_t err) {
        return err;
      } catch (const std::exception& error) {
        return Kest_TranslateAndReportException(error);
      }
    default:
      return 0;
  }
}
