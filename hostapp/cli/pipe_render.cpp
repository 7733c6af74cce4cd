/*
 * Takes a raw frame through the effect in horizontal bands: FillWorld converts a band's rows into
 * the source world, the effect renders them into the result world, and StoreWorld writes them back
 * over the same rows.
 */
#include "pipe_render.h"

#include <algorithm>

#include "runtime/core/clamp_world.h"
#include "runtime/core/frame_render.h"
#include "runtime/core/render_bands.h"

namespace tintora::cli {

PipeFrameRenderer::PipeFrameRenderer(host::Instance& instance, int32_t depth, bool clamp)
    : instance_(instance), depth_(depth), clamp_(clamp) {}

// Each band's pixels are in the worlds before its rows are written back, so
// the frame can take the result in place.
std::string PipeFrameRenderer::Render(RawFrame& frame, int32_t time) {
  const int32_t height = frame.size.height;
  const int32_t bandRows = host::BandRows(frame.size.width, height);
  for (int32_t first = 0; first < height; first += bandRows) {
    const int32_t rows = std::min(bandRows, height - first);
    int32_t error = FillWorld(frame, depth_, first, rows, source_);
    const EffectWorld& in = *source_.record();
    // Only the height is compared, so one renderer's frames must share a width. A frame of 250
    // rows in bands of 100 gives 100, 100 and 50, so the world is remade for the last band and
    // again for the next frame's first.
    if (error == 0 && result_.record()->height != rows) {
      error = host::OwnedWorld::Make(in.width, in.height, in.pixelFormat, result_);
    }
    if (error != 0) return "no world for its pixels (error " + std::to_string(error) + ")";
    host::FrameRender render;
    render.input = &in;
    render.output = result_.record();
    render.time = time;
    const host::Outcome outcome = host::RenderFrameAt(instance_, render);
    if (outcome.error != 0) {
      // Bands before this one are already stored, so a failed frame may hold rendered rows above
      // unrendered ones.
      return "the effect failed with error " + std::to_string(outcome.error) +
             (outcome.ShowsMessage() ? ": " + outcome.message : "");
    }
    // Clamped before StoreWorld multiplies by alpha again, so the limit holds for the straight
    // colour.
    if (clamp_) host::ClampFloatColours(*result_.record());
    StoreWorld(*result_.record(), frame, first);
  }
  return "";
}

}  // namespace tintora::cli
