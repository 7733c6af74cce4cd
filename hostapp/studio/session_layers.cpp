// The layers of the image the page offers, from its channel names.

#include "studio/studio_session.h"

#include <algorithm>
#include <set>

#include "studio/session_failures.h"

namespace tintora::studio {

// A layer counts only when its R, G and B are all present, so a lone depth or alpha channel offers
// none. Named layers come in the order of their R channels in the file.
std::vector<std::string> StudioSession::LayersLocked() const {
  const host::ImageLevel& level = imageInfo_.file->subimages[imageInfo_.subimage].levels[0];
  const std::vector<std::string>& names = level.spec.channelnames;
  const auto has = [&names](const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  std::vector<std::string> layers;
  if (has("R") && has("G") && has("B")) layers.push_back("");
  std::set<std::string> seen;
  for (const std::string& name : names) {
    // At least three characters means there is a name in front of ".R", and size() - 2 cannot wrap
    // round. "diffuse.R" gives "diffuse".
    if (name.size() < 3 || name.compare(name.size() - 2, 2, ".R") != 0) continue;
    const std::string layer = name.substr(0, name.size() - 2);
    // The set keeps a repeated channel name from listing its layer twice.
    if (has(layer + ".G") && has(layer + ".B") && seen.insert(layer).second) {
      layers.push_back(layer);
    }
  }
  return layers;
}

Failure StudioSession::SetLayer(const std::string& layer) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (control_.Dragging()) return Failure{409, "the control is being dragged"};
  const std::vector<std::string> layers = LayersLocked();
  if (std::find(layers.begin(), layers.end(), layer) == layers.end()) {
    return Refused(imagePath_.filename().string() + " has no layer \"" + layer + "\"");
  }
  if (layer == options_.layer) return {};
  const std::string before = options_.layer;
  // The load is passed no layer, so the option is set before it and put back if it fails.
  options_.layer = layer;
  const std::string failed = LoadImageLocked(imageInfo_.path, imagePath_);
  if (failed.empty()) return {};
  options_.layer = before;
  return Failure{500, failed};
}

}  // namespace tintora::studio
