#include "render/render_frame.h"

#include <algorithm>

#include "engine/adjust_state_update.h"
#include "engine/kernels.h"
#include "engine/sequence_data.h"
#include "host/effect_params.h"
#include "plugin_base/host_suites.h"
#include "render/row_iteration.h"

namespace {

// Reads the Colorize checkbox; a failed check-in fails the render although
// the value was read.
int32_t ReadColorize(HostInput* in, bool* colorize) {
  ParamValue param{};
  int32_t err = in->checkoutParam(in->effectRef, ParamColorize, in->time, in->timeStep,
                                  in->timeScale, &param);
  if (err != 0) return err;
  *colorize = param.u.checkbox.value != 0;
  return in->checkinParam(in->effectRef, &param);
}

// The instance's state, reached through the sequence-data handle without
// locking. An instance rendered before its sequence data was set up gets it
// set up here rather than a read through a null handle.
int32_t InstanceState(HostInput* in, HostOutput* out, AdjustState** state) {
  if (out->sequenceData == nullptr || *out->sequenceData == nullptr) {
    int32_t err = ResetSequenceData(in, out, nullptr, nullptr);
    if (err != 0) return err;
    in->sequenceData = out->sequenceData;
  }
  *state = static_cast<AdjustState*>(*out->sequenceData);
  return 0;
}

int32_t RenderCore(HostInput* in, HostOutput* out, EffectWorld* source, EffectWorld* output,
                   int32_t rows, uint32_t count, EffectRect area) {
  bool colorize = false;
  int32_t pending = ReadColorize(in, &colorize);

  bool deep = false;
  if (output != nullptr) {
    int32_t depth = 0;
    if (pending == 0) pending = GetWorldDepth(in, out, output, &depth);
    deep = depth > 8;
  }
  if (pending != 0) return pending;

  AdjustState* state = nullptr;
  int32_t err = InstanceState(in, out, &state);
  if (err != 0) return err;
  err = UpdateAdjustState(*in, *out, *state, deep);
  if (err != 0) return err;

  KernelContext context{state, count};
  int32_t depth = 0;
  err = GetWorldDepth(in, out, output, &depth);
  if (err != 0) return err;

  switch (depth) {
    case 8:
      return IterateRows8(in, 0, rows, source, &area, &context,
                          colorize ? ColorizePixels8 : AdjustPixels8, output);
    case 16:
      return IterateRows16(in, 0, rows, source, &area, &context,
                           colorize ? ColorizePixels16 : AdjustPixels16, output);
    default:
      return IterateRowsFloat(in, 0, rows, source, &area, &context,
                              colorize ? ColorizePixelsFloat : AdjustPixelsFloat, output);
  }
}

}  // namespace

int32_t RenderFrame(HostInput* in, HostOutput* out, EffectWorld* source, EffectRect area,
                    EffectWorld* output) {
  if (source == nullptr || output == nullptr) return ErrNullArgument;
  // Each kernel call processes `count` pixels of a row: an extent reaching
  // past either world (or a reversed one) must not make it run off the row.
  int32_t right = std::min({area.right, source->width, output->width});
  int32_t bottom = std::min({area.bottom, source->height, output->height});
  int32_t left = std::max(area.left, 0);
  int32_t top = std::max(area.top, 0);
  int32_t rows = std::max(bottom - top, 0);
  uint32_t count = static_cast<uint32_t>(std::max(right - left, 0));
  EffectRect rowArea{left, top, left + 1, top + rows};
  return RenderCore(in, out, source, output, rows, count, rowArea);
}

int32_t SmartRenderFrame(HostInput* in, HostOutput* out, SmartRenderExtra* extra) {
  if (extra == nullptr || extra->callbacks == nullptr) return ErrNullArgument;
  EffectWorld* source = nullptr;
  int32_t err = extra->callbacks->checkoutLayerPixels(in->effectRef, 0, &source);
  if (err != 0) return err;
  EffectWorld* output = nullptr;
  err = extra->callbacks->checkoutOutput(in->effectRef, &output);
  if (err != 0) return err;
  if (source == nullptr || output == nullptr) return ErrNullArgument;
  // The kernels read as many source pixels as they write: never more than the
  // source holds.
  int32_t rows = std::min(output->height, source->height);
  uint32_t count = static_cast<uint32_t>(std::max(std::min(output->width, source->width), 0));
  rows = std::max(rows, 0);
  return RenderCore(in, out, source, output, rows, count, EffectRect{0, 0, 1, rows});
}

int32_t SmartPreRenderFrame(HostInput* in, HostOutput* /*out*/, PreRenderExtra* extra) {
  if (extra == nullptr || extra->request == nullptr || extra->output == nullptr ||
      extra->callbacks == nullptr) {
    return ErrNullArgument;
  }
  RenderRequest request = *extra->request;
  CheckoutResult result{};
  int32_t err = extra->callbacks->checkoutLayer(in->effectRef, 0, 0, &request, in->time,
                                                in->timeStep, in->timeScale, &result);
  if (err != 0) return err;
  extra->output->resultRect = result.resultRect;
  extra->output->maxResultRect = result.maxResultRect;
  extra->output->solid = result.solid;
  return 0;
}
