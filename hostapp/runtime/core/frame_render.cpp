#include "runtime/core/frame_render.h"

#include <algorithm>

#include "runtime/core/frame_time.h"
#include "runtime/core/mix_blend.h"

namespace tintora::host {
namespace {

// The frame whose smart render runs on this thread: the callbacks carry only
// the effect reference, so they find their worlds here.
struct SmartFrame {
  Instance* instance;
  EffectWorld input;
  EffectWorld* output;
  bool inputCheckedOut;
};
thread_local SmartFrame* currentFrame = nullptr;

// params[0]: the layer the effect is applied to.
constexpr int32_t InputLayerIndex = 0;

class SmartFrameScope {
 public:
  explicit SmartFrameScope(SmartFrame& frame) : previous_(currentFrame) { currentFrame = &frame; }
  ~SmartFrameScope() { currentFrame = previous_; }
  SmartFrameScope(const SmartFrameScope&) = delete;
  SmartFrameScope& operator=(const SmartFrameScope&) = delete;

 private:
  SmartFrame* previous_;
};

SmartFrame* FrameOf(EffectRef effectRef) {
  if (currentFrame == nullptr || effectRef != currentFrame->instance) return nullptr;
  return currentFrame;
}

EffectRect Bounds(const EffectWorld& world) {
  return EffectRect{0, 0, world.width, world.height};
}

EffectRect Intersection(const EffectRect& a, const EffectRect& b) {
  EffectRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// The input is the only layer; what it yields is the requested area inside
// its bounds. The host does not look for constant layers.
int32_t CheckoutLayer(EffectRef effectRef, int32_t index, int32_t, const RenderRequest* request,
                      int32_t, int32_t, int32_t, CheckoutResult* out) {
  SmartFrame* frame = FrameOf(effectRef);
  if (frame == nullptr || request == nullptr || out == nullptr) return ErrNullArgument;
  if (index != InputLayerIndex) return ErrParameter;
  *out = CheckoutResult{};
  out->maxResultRect = Bounds(frame->input);
  out->resultRect = Intersection(request->rect, out->maxResultRect);
  frame->inputCheckedOut = true;
  return 0;
}

int32_t CheckoutLayerPixels(EffectRef effectRef, int32_t checkoutId, EffectWorld** out) {
  SmartFrame* frame = FrameOf(effectRef);
  if (frame == nullptr || out == nullptr) return ErrNullArgument;
  *out = nullptr;
  // Pixels come only for the layer the pre-render asked for.
  if (checkoutId != 0 || !frame->inputCheckedOut) return ErrParameter;
  *out = &frame->input;
  return 0;
}

int32_t CheckinLayerPixels(EffectRef effectRef, int32_t checkoutId) {
  if (FrameOf(effectRef) == nullptr) return ErrNullArgument;
  return checkoutId == 0 ? 0 : ErrParameter;
}

int32_t CheckoutOutput(EffectRef effectRef, EffectWorld** out) {
  SmartFrame* frame = FrameOf(effectRef);
  if (frame == nullptr || out == nullptr) return ErrNullArgument;
  *out = frame->output;
  return 0;
}

Outcome RenderSmart(Instance& instance, const FrameRender& frame) {
  SmartFrame smart{&instance, *frame.input, frame.output, false};
  SmartFrameScope scope(smart);

  RenderRequest request{};
  request.rect = Bounds(*frame.output);
  PreRenderOutput preRenderOutput{};
  PreRenderCallbacks preRenderCallbacks{CheckoutLayer};
  PreRenderExtra preRender{&request, &preRenderOutput, &preRenderCallbacks};
  Outcome outcome = instance.Send(CmdSmartPreRender, &preRender);
  if (outcome.error != 0) return outcome;

  SmartRenderCallbacks renderCallbacks{CheckoutLayerPixels, CheckinLayerPixels, CheckoutOutput};
  SmartRenderExtra render{nullptr, &renderCallbacks};
  return instance.Send(CmdSmartRender, &render);
}

Outcome RenderClassic(Instance& instance, const FrameRender& frame) {
  instance.Params().SetInputWorld(*frame.input);
  instance.SetOutputWorld(*frame.output);
  Outcome outcome = instance.Send(CmdRender);
  // The records are copies; nothing of this frame stays with the instance.
  instance.Params().SetInputWorld(EffectWorld{});
  instance.SetOutputWorld(EffectWorld{});
  return outcome;
}

}  // namespace

Outcome RenderFrameAt(Instance& instance, const FrameRender& frame) {
  if (frame.input == nullptr || frame.output == nullptr) {
    Outcome refused;
    refused.error = ErrNullArgument;
    return refused;
  }
  SetKeyTime(instance, frame.time);
  Outcome outcome = frame.path == RenderPath::Classic ? RenderClassic(instance, frame)
                                                      : RenderSmart(instance, frame);
  // Here, so that every host that renders a frame blends it alike.
  if (outcome.error == 0)
    outcome.error = BlendWithSource(*frame.input, *frame.output, instance.Mix());
  return outcome;
}

}  // namespace tintora::host
