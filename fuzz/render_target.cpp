/*
 * Makes a range value and colourise settings from the fuzz input, hands them to UpdateAdjustState
 * through a small check-out and check-in pair, and runs the resulting state through the kernel of
 * one pixel depth. The callbacks reach their RenderParams through effectRef and count the
 * check-outs still open. At most one fault is armed in a run. The result of the update is not
 * looked at: whether it succeeds or not, it must leave no parameter, lock or extra handle behind,
 * and a state the kernel can run with.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "engine/adjust_state.h"
#include "engine/adjust_state_update.h"
#include "engine/kernels.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "fuzz_targets.h"
#include "runtime/core/host.h"
#include "shell/params_setup.h"

namespace tintora::fuzz {

namespace {

constexpr int Guards = 4;
constexpr uint32_t MaxPixels = 200;

// The parameters as the tiny host below hands them out, and which check-out
// or check-in it refuses.
struct RenderParams {
  HostHandle range = nullptr;
  int32_t channelControl = 1;
  int32_t colorize = 0;
  int32_t colorizeHue = 0;
  int32_t colorizeSaturation = 0;
  int32_t colorizeLightness = 0;
  // -1 refuses nothing; FuzzRender sets this or the next field to a parameter index when the fault
  // byte asks for it.
  int32_t failCheckoutOf = -1;
  int32_t failCheckinOf = -1;
  int32_t failError = ErrParameter;
  int32_t outstanding = 0;
};

int32_t Checkout(EffectRef ref, int32_t index, int32_t, int32_t, int32_t, ParamValue* out) {
  auto& p = *static_cast<RenderParams*>(ref);
  // A refusal returns before the count goes up, so checking in a parameter that was refused would
  // bring outstanding to -1 and fail the check in FuzzRender.
  if (index == p.failCheckoutOf) return p.failError;
  *out = ParamValue{};
  switch (index) {
    case ParamChannelRange:
      out->type = ParamTypeArbitrary;
      out->u.arbitrary.value = p.range;
      break;
    case ParamChannelControl:
      out->type = ParamTypePopup;
      out->u.popup.value = p.channelControl;
      break;
    case ParamColorize:
      out->type = ParamTypeCheckbox;
      out->u.checkbox.value = p.colorize;
      break;
    case ParamColorizeHue:
      out->type = ParamTypeAngle;
      out->u.angle.value = p.colorizeHue;
      break;
    case ParamColorizeSaturation:
    case ParamColorizeLightness:
      out->type = ParamTypeSlider;
      out->u.slider.value =
          index == ParamColorizeSaturation ? p.colorizeSaturation : p.colorizeLightness;
      break;
    default:
      return ErrParameter;
  }
  // Checkin knows the parameter only by this id, which it compares with failCheckinOf.
  out->id = index;
  ++p.outstanding;
  return 0;
}

int32_t Checkin(EffectRef ref, ParamValue* param) {
  auto& p = *static_cast<RenderParams*>(ref);
  // The count falls even when the check-in then reports an error, so a refused check-in still
  // counts as done and must not be repeated.
  --p.outstanding;
  return param->id == p.failCheckinOf ? p.failError : 0;
}

float FloatSample(FuzzInput& input) {
  static const float special[] = {
      0.0f,
      1.0f,
      0.5f,
      -0.0f,
      -1.0f,
      std::numeric_limits<float>::quiet_NaN(),
      std::numeric_limits<float>::infinity(),
      -std::numeric_limits<float>::infinity(),
      std::numeric_limits<float>::denorm_min(),
      std::numeric_limits<float>::min() / 2,
      std::numeric_limits<float>::max(),
      -std::numeric_limits<float>::max(),
      1e20f,
      2.0f,
  };
  const uint8_t choice = input.Byte();
  // Choices 0 to 159 pick from the 14 special values, so 17 gives 17 % 14 = 3, which is -0.0f. The
  // other 96 choices take the bits of a float straight from the input.
  if (choice < 160) return special[choice % std::size(special)];
  return input.Take<float>();
}

// Same bits, or both not a number (a copy may quiet a signalling NaN).
bool SameFloat(float a, float b) {
  // Comparing bytes tells 0.0f from -0.0f, which == would call equal.
  return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

template <class P>
bool SameAlpha(const P& in, const P& out) {
  if constexpr (std::is_same_v<P, PixelFloat>) {
    return SameFloat(in.alpha, out.alpha);
  } else {
    return in.alpha == out.alpha;
  }
}

template <class P>
P RandomPixel(FuzzInput& input) {
  P pixel;
  if constexpr (std::is_same_v<P, PixelFloat>) {
    // A braced list is evaluated left to right, so the same input gives the same pixel with every
    // compiler. Function arguments would not promise that order.
    pixel = {FloatSample(input), FloatSample(input), FloatSample(input), FloatSample(input)};
  } else {
    input.Read(&pixel, sizeof pixel);
  }
  return pixel;
}

// Runs the kernel over `count` pixels written into the middle of a buffer
// with guard pixels on both sides, which must come out untouched.
template <class P>
void RunKernel(int32_t (*kernel)(void*, int32_t, int32_t, P*, P*), const AdjustState& state,
               uint32_t count, FuzzInput& input) {
  // Exactly sized, so that a read past the run is caught.
  std::vector<P> in(count);
  for (P& pixel : in) pixel = RandomPixel<P>(input);
  std::vector<P> out(count + 2 * Guards);
  // Guards are compared as bytes against a copy taken before the run, so the fill only has to be a
  // pattern that a stray write is likely to change.
  std::memset(out.data(), 0xC3, out.size() * sizeof(P));
  const std::vector<P> before = out;

  KernelContext context{&state, count};
  const int32_t x = input.Take<int32_t>();
  const int32_t y = input.Take<int32_t>();
  // The kernel sees the output from index 4 on. With a count of 1 the buffer has 9 pixels: 0 to 3
  // and 5 to 8 are guards, and only 4 may change.
  TINTORA_FUZZ_CHECK(kernel(&context, x, y, in.data(), out.data() + Guards) == 0);

  const size_t guardBytes = Guards * sizeof(P);
  TINTORA_FUZZ_CHECK(std::memcmp(out.data(), before.data(), guardBytes) == 0);
  TINTORA_FUZZ_CHECK(
      std::memcmp(out.data() + Guards + count, before.data() + Guards + count, guardBytes) == 0);
  for (uint32_t i = 0; i < count; ++i) TINTORA_FUZZ_CHECK(SameAlpha(in[i], out[Guards + i]));
}

}  // namespace

int FuzzRender(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  host::Host host;
  RenderParams params;

  // 0 is 8 bits, 1 is 16 bits and 2 is float. The last two count as deep, and the same choice
  // picks the kernel below, so the state and the pixels agree.
  const uint8_t depthChoice = input.Byte() % 3;
  const bool deep = depthChoice != 0;
  const uint8_t handleChoice = input.Byte();
  // The flattened value, as a project file would bring it.
  std::vector<uint8_t> flat = input.Bytes(180);
  // One handle choice in sixteen leaves the range null, so that the update also meets a missing
  // value.
  if (handleChoice % 16 != 0) {
    params.range = host.Handles().New(180);
    auto* fields = static_cast<int32_t*>(host.Handles().Lock(params.range));
    for (int i = 0; i < 45; ++i) {
      const uint8_t* b = &flat[4 * i];
      // The 180 bytes are 45 fields of 4 bytes, high byte first: 00 00 01 02 gives 258. Shifting
      // makes the result independent of the machine's byte order.
      fields[i] = static_cast<int32_t>(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 |
                                       uint32_t(b[2]) << 8 | b[3]);
    }
    host.Handles().Unlock(params.range);
  }
  params.channelControl = input.Take<int32_t>();
  params.colorize = input.Byte() % 2;
  params.colorizeHue = input.Take<int32_t>();
  params.colorizeSaturation = input.Take<int32_t>();
  params.colorizeLightness = input.Take<int32_t>();
  const uint8_t fault = input.Byte();
  // The low three bits choose the kind of fault and the rest the parameter: 17 gives 17 % 8 = 1, a
  // refused check-out, of parameter 2 % ParamCount.
  if (fault % 8 == 1) params.failCheckoutOf = fault / 8 % ParamCount;
  if (fault % 8 == 2) params.failCheckinOf = fault / 8 % ParamCount;
  // Handle faults are armed only now, after the range handle has been made and filled, so that
  // they fall on the update and not on this preparation.
  if (fault % 8 == 3) host.Handles().Faults().Set(host::FaultPoint::LockHandle, 1);
  if (fault % 8 == 4) host.Handles().Faults().Set(host::FaultPoint::NewHandle, 1);

  HostInput in = host.BaseInput();
  in.checkoutParam = Checkout;
  in.checkinParam = Checkin;
  in.effectRef = &params;
  HostOutput out{};

  auto state = std::make_unique<AdjustState>();
  ResetAdjustStateDefaults(*state);
  {
    host::CurrentHostScope scope(host, &out);
    UpdateAdjustState(in, out, *state, deep);
  }
  // Clears a fault the update did not use up, so that it cannot reach later handle calls.
  host.Handles().Faults().Set(host::FaultPoint::LockHandle, 0);
  host.Handles().Faults().Set(host::FaultPoint::NewHandle, 0);
  TINTORA_FUZZ_CHECK(params.outstanding == 0);
  TINTORA_FUZZ_CHECK(host.Handles().OutstandingLocks() == 0);
  // The range's own handle is the only one that may be alive; a higher count is a handle the
  // update made and did not free, a lower one a range it disposed of.
  TINTORA_FUZZ_CHECK(host.Handles().LiveHandles() == (params.range != nullptr ? 1u : 0u));

  const uint32_t count = 1 + input.Below(MaxPixels);
  const bool colorize = state->colorize != 0;
  switch (depthChoice) {
    case 0:
      RunKernel<Pixel8>(colorize ? ColorizePixels8 : AdjustPixels8, *state, count, input);
      break;
    case 1:
      RunKernel<Pixel16>(colorize ? ColorizePixels16 : AdjustPixels16, *state, count, input);
      break;
    default:
      RunKernel<PixelFloat>(colorize ? ColorizePixelsFloat : AdjustPixelsFloat, *state, count,
                            input);
      break;
  }
  if (params.range != nullptr) host.Handles().Dispose(params.range);
  return 0;
}

}  // namespace tintora::fuzz
