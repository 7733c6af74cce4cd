/*
 * Renders a rectangle of a drawable through the effect in horizontal bands, so that only one band
 * of samples and two worlds are held at a time. RenderBands does the shared work: it reads a band
 * from GEGL, fills the input world, renders into the output world, turns the result back into the
 * drawable's encoding and hands it to a sink. The sink is what differs: RenderDrawable writes to
 * the shadow buffer and merges it only after every band has succeeded, while RenderArea converts
 * into the caller's pixels and leaves the drawable alone.
 */
#include "drawable_render.h"

#include <libgimp/gimp.h>

#include <algorithm>
#include <functional>

#include "drawable_samples.h"
#include "runtime/core/frame_render.h"
#include "runtime/core/render_bands.h"

namespace tintora::gimp {

namespace {

// Takes each band's rendered pixels, in the drawable's encoding.
using BandSink = std::function<void(const Area& band, const std::vector<uint8_t>& pixels)>;

// `area` of `source` through the effect, band by band through two worlds.
std::string RenderBands(LookEffect& effect, const DrawableEncoding& encoding, GeglBuffer* source,
                        const Area& area, const BandSink& sink, bool showProgress) {
  const int32_t bandRows = host::BandRows(area.width, area.height);
  // Sized for a full band and used both for what is read and for what was rendered; a shorter last
  // band fills only its front.
  std::vector<uint8_t> pixels(size_t(area.width) * size_t(bandRows) *
                              size_t(encoding.BytesPerPixel()));
  host::OwnedWorld input;
  host::OwnedWorld output;
  for (int32_t first = 0; first < area.height; first += bandRows) {
    // The last band takes what is left: 100 rows in bands of 32 give 32, 32, 32 and 4.
    const Area band = {area.x, area.y + first, area.width, std::min(bandRows, area.height - first)};
    const GeglRectangle rectangle = {band.x, band.y, band.width, band.height};
    gegl_buffer_get(source, &rectangle, 1.0, encoding.format, pixels.data(), GEGL_AUTO_ROWSTRIDE,
                    GEGL_ABYSS_NONE);
    int32_t error = FillWorld(encoding, pixels.data(), band.width, band.height, input);
    const EffectWorld& in = *input.record();
    // Within one call the size changes only at a shorter last band. The depth needs no check, as
    // one encoding serves every band.
    if (error == 0 &&
        (output.record()->height != in.height || output.record()->width != in.width)) {
      error = host::OwnedWorld::Make(in.width, in.height, in.pixelFormat, output);
    }
    if (error != 0) {
      return "no world for " + std::to_string(area.width) + "x" + std::to_string(area.height) +
             " pixels (error " + std::to_string(error) + ")";
    }
    host::FrameRender frame;
    frame.input = &in;
    frame.output = output.record();
    const host::Outcome outcome = host::RenderFrameAt(effect.GetInstance(), frame);
    if (outcome.error != 0) {
      return "the effect failed with error " + std::to_string(outcome.error) +
             (outcome.ShowsMessage() ? ": " + outcome.message : "");
    }
    // Overwrites the samples read above, and the next band overwrites these in turn, so the sink
    // must use them before it returns.
    ReadWorld(encoding, *output.record(), pixels.data());
    sink(band, pixels);
    if (showProgress) gimp_progress_update(double(first + band.height) / area.height);
  }
  return "";
}

}  // namespace

std::string RenderDrawable(LookEffect& effect, int32_t drawable) {
  DrawableEncoding encoding;
  if (std::string error = EncodingOf(drawable, &encoding); !error.empty()) return error;
  Area area;
  if (!gimp_drawable_mask_intersect(drawable, &area.x, &area.y, &area.width, &area.height)) {
    return "";  // the selection holds none of the drawable: nothing changes
  }
  // Both buffers come with a reference this function owns, released below whether or not the
  // render failed.
  GeglBuffer* source = gimp_drawable_get_buffer(drawable);
  GeglBuffer* shadow = gimp_drawable_get_shadow_buffer(drawable);
  const std::string error = RenderBands(
      effect, encoding, source, area,
      [&](const Area& band, const std::vector<uint8_t>& pixels) {
        const GeglRectangle rectangle = {band.x, band.y, band.width, band.height};
        gegl_buffer_set(shadow, &rectangle, 0, encoding.format, pixels.data(), GEGL_AUTO_ROWSTRIDE);
      },
      true);
  // Pushes pending writes out before the merge reads the shadow buffer.
  gegl_buffer_flush(shadow);
  g_object_unref(shadow);
  g_object_unref(source);
  // Leaving before the merge is what keeps the drawable unchanged: bands already written stay in
  // the shadow buffer.
  if (!error.empty()) return error;
  gimp_drawable_merge_shadow(drawable, TRUE);
  gimp_drawable_update(drawable, area.x, area.y, area.width, area.height);
  return "";
}

std::string RenderArea(LookEffect& effect, int32_t drawable, const Area& area, const Babl* shown,
                       std::vector<uint8_t>* pixels) {
  DrawableEncoding encoding;
  if (std::string error = EncodingOf(drawable, &encoding); !error.empty()) return error;
  const int32_t shownBytes = babl_format_get_bytes_per_pixel(shown);
  pixels->assign(size_t(area.width) * size_t(area.height) * size_t(shownBytes), 0);
  const Babl* fish = babl_fish(encoding.format, shown);
  GeglBuffer* source = gimp_drawable_get_buffer(drawable);
  const std::string error = RenderBands(
      effect, encoding, source, area,
      [&](const Area& band, const std::vector<uint8_t>& rendered) {
        // The band's place counted from the top of the area, not of the drawable: with area.y 40,
        // band.y 72, width 100 and 3 bytes a pixel, 32 * 100 * 3 = 9600.
        const size_t offset = size_t(band.y - area.y) * size_t(area.width) * size_t(shownBytes);
        babl_process(fish, rendered.data(), pixels->data() + offset,
                     long(band.width) * long(band.height));
      },
      false);
  g_object_unref(source);
  return error;
}

}  // namespace tintora::gimp
