// The library's looks pictured on the image being edited, for Open….

#include "studio/studio_session.h"

#include <algorithm>

#include "runtime/settings/preset_library.h"
#include "runtime/settings/settings_io.h"
#include "studio/orientation.h"
#include "studio/session_failures.h"

namespace tintora::studio {

Region StudioSession::ThumbnailRegionLocked() const {
  const EffectWorld& image = *fullInput_.record();
  const int32_t longest = std::max(image.width, image.height);
  // Whole source pixels to one, so that the page can ask for the same
  // unadjusted picture as a region; very large images give a larger one.
  const int32_t scale = std::clamp((longest + ThumbnailSide - 1) / ThumbnailSide, 1, 64);
  // As seen, as the page's regions are.
  if (SwapsSides(orientation_)) return Region{0, 0, image.height, image.width, scale};
  return Region{0, 0, image.width, image.height, scale};
}

Failure StudioSession::LookThumbnail(const std::string& name, Picture* out) {
  const std::string file = options_.looks.empty() ? "" : host::FindLook(name, options_.looks);
  if (file.empty()) return Refused("\"" + name + "\" is not a look of the library");
  Rgba8Image after;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (control_.Dragging()) return Failure{409, "the control is being dragged"};
    host::OwnedWorld small;
    const EffectWorld& full = *fullInput_.record();
    const std::string cropped = CropWorld(
        full, StoredRegion(orientation_, full.width, full.height, ThumbnailRegionLocked()), &small);
    if (!cropped.empty()) return Failure{500, cropped};
    host::InstanceSettings users;
    if (Failure failure = CaptureLocked(&users); !failure.ok()) return failure;
    host::RangeCheck check;
    const std::string refused = host::LoadSettingsOrPreset(instance_, file, nullptr, &check);
    Failure failure;
    if (refused.empty()) {
      failure = RenderInputLocked(PictureView::After, *small.record(), FloatView{}, &after);
    } else {
      failure = Failure{500, refused};
    }
    // The user's settings back, whatever became of the look.
    const std::string restored = host::ApplySettings(instance_, users, "the settings");
    if (!restored.empty()) return Failure{500, "putting the settings back failed: " + restored};
    if (!failure.ok()) return failure;
    out->generation = generation_;
    after = Oriented(after, orientation_);
  }
  out->png = EncodePng(after);
  if (out->png.empty()) return Failure{500, "the picture could not be encoded"};
  return {};
}

}  // namespace tintora::studio
