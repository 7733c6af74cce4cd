/*
 * Plays a fuzzed series of up to 48 interface events into the plug-in's control and checks after
 * each that pens, paths, locks and parameter checkouts balance. Global and parameter setup come
 * first, then usually sequence setup; the settings, output world and control frame are then read
 * once and serve the whole series. What an event leaves in its continuation slots is normally
 * handed to the next, which lets a drag follow from a click. Closing the instance and global
 * teardown must leave no handle alive.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "fuzz_targets.h"
#include "host/flattened_range.h"
#include "runtime/core/host.h"
#include "runtime/core/instance.h"
#include "runtime/core/param_store.h"
#include "runtime/core/world.h"
#include "runtime/drawing/control_host.h"
#include "runtime/drawing/control_surface.h"
#include "runtime/drawing/drawing_kit_host.h"
#include "shell/entry_points.h"
#include "shell/params_setup.h"

namespace tintora::fuzz {

namespace {

constexpr int MaxEvents = 48;
constexpr int32_t SurfaceWidth = 320;
constexpr int32_t SurfaceHeight = 96;

// The instance is built on the host, so the host has to be declared before it. `contextPointer`
// points into the same object, so a Control must not be copied or moved.
struct Control {
  host::Host host;
  host::Instance instance{host, &EffectMainExtra};
  host::ControlSurface surface{SurfaceWidth, SurfaceHeight};
  host::DrawingKit kit;
  UiContextRecord context{};
  UiContextRecord* contextPointer = &context;
  host::OwnedWorld world;
  int64_t continuation[4] = {};
};

// Mostly a point on or near the control, which lies from `origin` on; else
// anywhere. A frame from a confused host can lie at the ends of the int32_t
// range, where "near" is held inside it.
int32_t Coordinate(FuzzInput& input, int32_t origin) {
  const uint8_t choice = input.Byte();
  if (choice < 200) {
    // The sum is made in 64 bits, as an origin near either end of the range would overflow 32. An
    // origin of 40 gives points from 20 to 319.
    const int64_t near = int64_t{origin} + input.Below(300) - 20;
    return static_cast<int32_t>(std::clamp<int64_t>(near, INT32_MIN, INT32_MAX));
  }
  return input.Take<int32_t>();
}

EffectRect RandomFrame(FuzzInput& input) {
  // Three times in four the frame is 256 by 38 and fits the surface: its right edge is at most 63
  // + 256 = 319 and its bottom at most 57 + 38 = 95, within 320 by 96.
  if (input.Byte() < 192) {
    const int32_t left = static_cast<int32_t>(input.Below(64));
    const int32_t top = static_cast<int32_t>(input.Below(58));
    return EffectRect{left, top, left + 256, top + 38};
  }
  EffectRect frame;
  // Raw bytes may give an inverted, empty or huge rectangle.
  input.Read(&frame, sizeof frame);
  return frame;
}

// Settings the user could have made, or any 180 bytes a project file holds.
void SetRandomSettings(Control& c, FuzzInput& input, bool validEndpoints) {
  host::ParamStore& params = c.instance.Params();
  HostHandle value = c.host.Handles().New(FlattenedRangeFields * 4);
  auto* fields = static_cast<int32_t*>(c.host.Handles().Lock(value));
  input.Read(fields, FlattenedRangeFields * 4);
  if (validEndpoints) {
    for (int r = 0; r < 6; ++r) {
      static const int32_t defaults[6][4] = {{315, 345, 15, 45},   {15, 45, 75, 105},
                                             {75, 105, 135, 165},  {135, 165, 195, 225},
                                             {195, 225, 255, 285}, {255, 285, 315, 345}};
      // Each of the six ranges has seven fields, after three leading ones, and its four endpoints
      // come first. Range 1 therefore fills fields 10 to 13 with 15, 45, 75 and 105; its other
      // three fields keep their random values. Range 0 runs across 0 degrees, so its endpoints do
      // not ascend.
      std::memcpy(&fields[3 + 7 * r], defaults[r], sizeof defaults[r]);
    }
  }
  c.host.Handles().Unlock(value);
  // The parameter store takes the handle over: it is not disposed here, yet the end of the run
  // demands that no handle is alive.
  params.SetHandleValue(ParamChannelRange, value);

  // Seven values in eight select a popup entry from 1 to 7; the rest give any number at all.
  const uint8_t popup = input.Byte();
  *host::NumberField(params.Value(ParamChannelControl)) =
      popup < 224 ? 1 + popup % 7 : input.Take<int32_t>();
  *host::NumberField(params.Value(ParamColorize)) = input.Byte() % 2;
  // These amounts are not held to any range, so the control has to cope with every int32_t value.
  for (int32_t index : {ParamMasterHue, ParamMasterSaturation, ParamMasterLightness,
                        ParamColorizeHue, ParamColorizeSaturation, ParamColorizeLightness}) {
    *host::NumberField(params.Value(index)) = input.Take<int32_t>();
  }
}

void SetRandomOutput(Control& c, FuzzInput& input) {
  const uint8_t choice = input.Byte() % 4;
  if (choice == 3) {
    c.instance.SetOutputWorld(EffectWorld{});  // a world of no known format
    return;
  }
  const int32_t bits[] = {8, 16, 32};
  // The pixels belong to the Control, so they last through all the events that may look at the
  // output world.
  host::OwnedWorld::Make(4, 4, host::PixelFormatForBits(bits[choice]), c.world);
  c.instance.SetOutputWorld(*c.world.record());
}

void CheckEndpoints(Control& c) {
  HostHandle value = c.instance.Params().Value(ParamChannelRange).u.arbitrary.value;
  // Without a handle there are no endpoints to check.
  if (value == nullptr) return;
  const auto* fields = static_cast<const int32_t*>(c.host.Handles().Lock(value));
  TINTORA_FUZZ_CHECK(fields != nullptr);
  for (int r = 0; r < 6; ++r) {
    for (int e = 0; e < 4; ++e) {
      const int32_t hue = fields[3 + 7 * r + e];
      TINTORA_FUZZ_CHECK(hue >= 0 && hue <= 359);
    }
  }
  c.host.Handles().Unlock(value);
}

void SendEvent(Control& c, FuzzInput& input, const EffectRect& frame) {
  UiEventRecord event{};
  const uint8_t kind = input.Byte();
  // 240 of the 256 values give one of three consecutive kinds starting at the click; the others
  // give any code.
  event.kind = kind < 240 ? UiEventClick + kind % 3 : input.Take<int32_t>();
  event.context = input.Byte() % 32 == 0 ? nullptr : &c.contextPointer;
  event.paramIndex = input.Byte() % 32 == 0 ? input.Take<int32_t>() : ParamChannelRange;
  event.mouseX = Coordinate(input, frame.left);
  event.mouseY = Coordinate(input, frame.top);
  event.frame = frame;
  event.lastDrag = input.Byte() % 4 == 0;
  // The host hands back what the plug-in left in the slots, or, from a
  // confused host, anything.
  if (input.Byte() % 8 == 0) {
    input.Read(event.continuation, sizeof event.continuation);
  } else {
    std::memcpy(event.continuation, c.continuation, sizeof c.continuation);
  }

  const uint8_t fault = input.Byte();
  // The low four bits of `fault` choose what fails: 1 a kit call, 2 a lock, 3 an allocation, 4 a
  // parameter checkout, anything else nothing. The high bits refine it: 196 gives 196 % 16 = 4 and
  // passes 1 + 196 / 64 = 4 for the checkout. `failed` is worked out every time but matters only
  // for case 1.
  const auto failed = host::KitFaultPoint(fault / 16 % host::KitFaultPointCount);
  if (fault % 16 == 1) c.kit.Faults().Set(failed, 1);
  if (fault % 16 == 2) c.host.Handles().Faults().Set(host::FaultPoint::LockHandle, 1);
  if (fault % 16 == 3) c.host.Handles().Faults().Set(host::FaultPoint::NewHandle, 1);
  if (fault % 16 == 4)
    c.instance.Params().Faults().Set(host::FaultPoint::CheckoutParam, 1 + fault / 64, ErrParameter);

  if (event.kind == UiEventDraw) c.surface.Clear();
  // The counts are compared with those before the event, not with zero, because an earlier refused
  // release may have left a pen or path alive.
  const int32_t pensBefore = c.kit.LivePens();
  const int32_t pathsBefore = c.kit.LivePaths();
  c.instance.Send(CmdUiEvent, &event);
  // The slots are saved before the next event is built, as that event normally starts from them.
  std::memcpy(c.continuation, event.continuation, sizeof c.continuation);

  // The failures are cleared before the next event and before CheckEndpoints, which takes a lock
  // itself and needs it to succeed.
  c.kit.Faults().Clear();
  c.host.Handles().Faults().Set(host::FaultPoint::LockHandle, 0);
  c.host.Handles().Faults().Set(host::FaultPoint::NewHandle, 0);
  c.instance.Params().Faults().Set(host::FaultPoint::CheckoutParam, 0, ErrParameter);

  // Every pen and path made for the event is released, exactly once, and
  // nothing stays locked or checked out.
  // (A release the kit was told to refuse leaves its pen or path alive.)
  if (fault % 16 != 1 || failed != host::FaultPoint::KitReleaseRef) {
    TINTORA_FUZZ_CHECK(c.kit.LivePens() == pensBefore && c.kit.LivePaths() == pathsBefore);
  }
  TINTORA_FUZZ_CHECK(c.kit.BadReleases() == 0);
  TINTORA_FUZZ_CHECK(c.host.Handles().OutstandingLocks() == 0);
  TINTORA_FUZZ_CHECK(c.instance.Params().OutstandingCheckouts() == 0);
  // Released objects are dropped only after the checks on them are done.
  c.kit.DiscardReleased();
}

}  // namespace

int FuzzControlEvents(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  Control c;
  host::RegisterControlSuites(c.host.Suites());
  c.context.windowKind = input.Byte() % 16 == 0 ? input.Take<int32_t>() : WindowKindEffectControls;
  // One run in sixteen has no drawing surface attached, so the control must handle a context
  // without host data.
  c.context.hostData = input.Byte() % 16 == 0 ? nullptr : c.kit.AttachSurface(c.surface);

  // No failure is armed yet, so each setup command has to succeed.
  TINTORA_FUZZ_CHECK(c.instance.Send(CmdGlobalSetup).error == 0);
  TINTORA_FUZZ_CHECK(c.instance.Send(CmdParamsSetup).error == 0);
  const bool withSequence = input.Byte() % 8 != 0;
  // One run in eight skips sequence setup, and the events must still be handled cleanly without
  // it.
  if (withSequence) TINTORA_FUZZ_CHECK(c.instance.Send(CmdSequenceSetup).error == 0);

  const bool validEndpoints = input.Bit();
  SetRandomSettings(c, input, validEndpoints);
  SetRandomOutput(c, input);
  const EffectRect frame = RandomFrame(input);

  for (int i = 0; i < MaxEvents && !input.Empty(); ++i) {
    SendEvent(c, input, frame);
    // Drags keep every endpoint they move on the hue circle.
    if (validEndpoints) CheckEndpoints(c);
  }

  // The instance is closed before global teardown, and the handle counts are taken after both,
  // when its settings must have been released too.
  c.instance.Close();
  c.instance.Send(CmdGlobalTeardown);
  TINTORA_FUZZ_CHECK(c.host.Handles().OutstandingLocks() == 0);
  TINTORA_FUZZ_CHECK(c.host.Handles().LiveHandles() == 0);
  return 0;
}

}  // namespace tintora::fuzz
