// The session's pictures of the image, before and after the effect, and
// its source pixels for the eyedropper.

#include "studio/studio_session.h"

#include "runtime/settings/settings_io.h"
#include "studio/orientation.h"
#include "studio/session_failures.h"
#include "studio/session_ranges.h"

namespace tintora::studio {
namespace {

// The PNG the page gets for `view`; Difference is the heat map of the two,
// RangeEffect their differences as grey levels.
Failure Encoded(PictureView view, const Rgba8Image& storedBefore, const Rgba8Image& storedAfter,
                int32_t orientation, Picture* out) {
  // Both pictures are turned the same way before they are compared, so the heat map comes out as
  // the user sees the image.
  const Rgba8Image before = Oriented(storedBefore, orientation);
  const Rgba8Image after = Oriented(storedAfter, orientation);
  if (view == PictureView::Difference || view == PictureView::RangeEffect) {
    Difference difference = HeatMap(
        before, after, view == PictureView::Difference ? ChangeShown::Heat : ChangeShown::Grey);
    // These two figures are set for the comparing views only; for Before and After the caller's
    // values stay as they were.
    out->changedPixels = difference.changedPixels;
    out->largestChange = difference.largest;
    out->png = EncodePng(difference.heatMap);
  } else {
    out->png = EncodePng(view == PictureView::Before ? before : after);
  }
  if (out->png.empty()) return Failure{500, "the picture could not be encoded"};
  return {};
}

}  // namespace

// Hands out the graded full-size or preview image, rendering it only when the kept one belongs to
// an older generation. The pointer leads into the session's own world, which the next render
// overwrites, so it is to be used while mutex_ is still held.
Failure StudioSession::RenderedLocked(bool fullSize, const EffectWorld** out) {
  Rendered& rendered = fullSize ? full_ : preview_;
  host::OwnedWorld& input = fullSize ? fullInput_ : previewInput_;
  if (rendered.valid && rendered.generation == generation_) {
    *out = rendered.world.record();
    return {};
  }
  // Dropped before rendering, because the render writes into the kept world: after a failure its
  // pixels must not pass for a finished picture.
  rendered.valid = false;
  if (Failure failure = RenderGradedLocked(*input.record(), &rendered.world); !failure.ok()) {
    return failure;
  }
  rendered.valid = true;
  rendered.generation = generation_;
  *out = rendered.world.record();
  return {};
}

Failure StudioSession::Render(PictureView view, bool fullSize, Picture* out) {
  Rgba8Image before;
  Rgba8Image after;
  int32_t orientation = 1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    orientation = orientation_;
    // Read under the same lock as the pixels, so the number names exactly the settings this
    // picture shows.
    out->generation = generation_;
    const EffectWorld& input = *(fullSize ? fullInput_ : previewInput_).record();
    Failure failure;
    // After is the one view that needs no picture of the source; the two comparing views need
    // both.
    if (view != PictureView::After) {
      failure = ShownLocked(input, conversion_.spaces.input, FloatView{}, &before);
      if (!failure.ok()) return failure;
    }
    // The range effect is rendered under borrowed settings that do not raise generation_. Kept in
    // the cache, it would be taken for the normal grade of the same generation, so it goes round
    // the cache.
    if (view == PictureView::RangeEffect) {
      failure = RenderInputLocked(view, input, FloatView{}, &after);
      if (!failure.ok()) return failure;
    } else if (view != PictureView::Before) {
      const EffectWorld* rendered = nullptr;
      failure = RenderedLocked(fullSize, &rendered);
      if (failure.ok()) failure = ShownLocked(*rendered, conversion_.spaces.output, {}, &after);
      if (!failure.ok()) return failure;
    }
  }
  // Conversions and encoding need no lock: edits go on meanwhile.
  return Encoded(view, before, after, orientation, out);
}

// Works like Render on a part of the full-size image. What is kept between calls is the cropped
// source, not the graded result, so each After or comparing view is rendered anew.
Failure StudioSession::RenderRegion(PictureView view, const Region& seenRegion,
                                    const FloatView& floatView, Picture* out) {
  Rgba8Image before;
  Rgba8Image after;
  int32_t orientation = 1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    orientation = orientation_;
    out->generation = generation_;
    // The page asks for the region as it is seen.
    const EffectWorld& full = *fullInput_.record();
    const Region stored = StoredRegion(orientation_, full.width, full.height, seenRegion);
    // Asking again for the same region, as happens while a setting is being changed, reuses the
    // crop. With no region kept the comparison is unequal too, so the first call crops.
    if (croppedRegion_ != stored) {
      // Forgotten before the crop overwrites croppedInput_; if the crop fails, no later call can
      // match the old region to the wrong pixels.
      croppedRegion_.reset();
      const std::string cropped = CropWorld(full, stored, &croppedInput_);
      if (!cropped.empty()) return Refused(cropped);
      croppedRegion_ = stored;
    }
    // After alone needs no before picture.
    Failure failure;
    if (view != PictureView::After) {
      failure = ShownLocked(*croppedInput_.record(), conversion_.spaces.input, floatView, &before);
      if (!failure.ok()) return failure;
    }
    if (view != PictureView::Before) {
      failure = RenderInputLocked(view, *croppedInput_.record(), floatView, &after);
      if (!failure.ok()) return failure;
    }
  }
  return Encoded(view, before, after, orientation, out);
}

// Grades `input` and converts the result for showing. For RangeEffect the instance takes on the
// selected channel's settings for the length of one render, which the caller's lock hides from
// other requests.
Failure StudioSession::RenderInputLocked(PictureView view, const EffectWorld& input,
                                         const FloatView& floatView, Rgba8Image* out) {
  host::InstanceSettings users;
  if (view == PictureView::RangeEffect) {
    if (Failure failure = CaptureLocked(&users); !failure.ok()) return failure;
    const std::string failed =
        host::ApplySettings(instance_, SelectedChannelAlone(users), "the selected channel alone");
    if (!failed.empty()) return Failure{500, failed};
  }
  host::OwnedWorld output;
  // The outcome is held back and not returned at once, because the user's settings must go back on
  // whether or not the render succeeded. If putting them back fails, that error is the one
  // reported.
  const Failure rendered = RenderGradedLocked(input, &output);
  if (view == PictureView::RangeEffect) {
    const std::string failed = host::ApplySettings(instance_, users, "the settings");
    if (!failed.empty()) return Failure{500, "putting the settings back failed: " + failed};
  }
  if (!rendered.ok()) return rendered;
  return ShownLocked(*output.record(), conversion_.spaces.output, floatView, out);
}

Failure StudioSession::PixelAt(int32_t x, int32_t y, SourcePixel* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  const EffectWorld& image = *fullInput_.record();
  // Coordinates arrive as the image is seen. A stored 4000 x 3000 image whose orientation swaps
  // the sides is seen as 3000 x 4000, so x = 2999 is its last column and x = 3000 is refused.
  const bool swapped = SwapsSides(orientation_);
  const int32_t seenWidth = swapped ? image.height : image.width;
  const int32_t seenHeight = swapped ? image.width : image.height;
  if (x < 0 || y < 0 || x >= seenWidth || y >= seenHeight) {
    return Refused("the pixel " + std::to_string(x) + ", " + std::to_string(y) +
                   " is outside the " + std::to_string(seenWidth) + " x " +
                   std::to_string(seenHeight) + " image");
  }
  int32_t storedX = 0;
  int32_t storedY = 0;
  // The bounds are checked on the seen sides first; only then is the point carried to the stored
  // pixel that is read.
  StoredPoint(orientation_, image.width, image.height, x, y, &storedX, &storedY);
  if (!ReadSourcePixel(image, storedX, storedY, out)) {
    return Failure{500, "the image has no known depth"};
  }
  return {};
}

}  // namespace tintora::studio
