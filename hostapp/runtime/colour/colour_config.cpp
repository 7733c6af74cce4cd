/*
 * Answers questions about an OCIO config and builds pixel processors from it. Open loads the
 * config into an Impl that the const methods then read through impl_. Names are turned into the
 * config's own space names by SpaceNamed, on which Resolve and RoleSpace rest, while the IsData
 * and IsDisplayReferred tests decide which steps DisplayProcessor puts together. Both processor
 * builders catch the library's exceptions and return them as text, with an empty string for
 * success.
 */
#include "runtime/colour/colour_config.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "runtime/colour/colour_ocio.h"

namespace tintora::host {

namespace {

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// The separator goes in front of each name once the list has text: "a" and "b" give "a, b", and no
// names give an empty string.
std::string Listed(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

}  // namespace

std::string ChooseColourConfigPath(const std::string& given, const std::string& shipped) {
  if (!given.empty()) return given;
  // A variable that is set but empty counts as not set, so the shipped config is still used.
  if (const char* variable = std::getenv("OCIO"); variable != nullptr && *variable != '\0') {
    return variable;
  }
  return shipped;
}

// The result holds either a config or an error. An exception from reading or from validating skips
// the assignment of the config, which then stays null.
ColourConfig::Opened ColourConfig::Open(const std::string& path) {
  Opened opened;
  try {
    auto impl = std::make_shared<Impl>();
    impl->config = OCIO::Config::CreateFromFile(path.c_str());
    impl->config->validate();
    // The constructor is private, so make_shared cannot reach it and the object is made with new
    // here.
    opened.config.reset(new ColourConfig(path, std::move(impl)));
  } catch (const std::exception& failure) {
    opened.error = "cannot read the colour config " + Quoted(path) + ": " + failure.what();
  }
  return opened;
}

std::vector<std::string> ColourConfig::Spaces() const {
  const OCIO::ConstConfigRcPtr& config = impl_->config;
  std::vector<std::string> spaces;
  // The count and the lookup by index must be given the same two filters, or an index would refer
  // to a different list.
  const int count =
      config->getNumColorSpaces(OCIO::SEARCH_REFERENCE_SPACE_ALL, OCIO::COLORSPACE_ALL);
  for (int i = 0; i < count; ++i) {
    spaces.emplace_back(config->getColorSpaceNameByIndex(OCIO::SEARCH_REFERENCE_SPACE_ALL,
                                                         OCIO::COLORSPACE_ALL, i));
  }
  return spaces;
}

std::vector<std::pair<std::string, std::string>> ColourConfig::Roles() const {
  const OCIO::ConstConfigRcPtr& config = impl_->config;
  std::vector<std::pair<std::string, std::string>> roles;
  for (int i = 0; i < config->getNumRoles(); ++i) {
    const char* role = config->getRoleName(i);
    roles.emplace_back(role, RoleSpace(role));
  }
  return roles;
}

std::vector<std::string> ColourConfig::Displays() const {
  const OCIO::ConstConfigRcPtr& config = impl_->config;
  std::vector<std::string> displays;
  for (int i = 0; i < config->getNumDisplays(); ++i) displays.emplace_back(config->getDisplay(i));
  return displays;
}

std::vector<std::string> ColourConfig::Views(const std::string& display) const {
  const OCIO::ConstConfigRcPtr& config = impl_->config;
  std::vector<std::string> views;
  for (int i = 0; i < config->getNumViews(display.c_str()); ++i) {
    views.emplace_back(config->getView(display.c_str(), i));
  }
  return views;
}

std::string ColourConfig::DefaultDisplay() const {
  return impl_->config->getDefaultDisplay();
}

std::string ColourConfig::DefaultView(const std::string& display) const {
  return impl_->config->getDefaultView(display.c_str());
}

// The display is checked before its views are asked for, so a wrong display is reported as such
// and not as a missing view. Both names must match the config's spelling exactly.
std::string ColourConfig::CheckDisplayView(const std::string& display,
                                           const std::string& view) const {
  const std::vector<std::string> displays = Displays();
  if (std::find(displays.begin(), displays.end(), display) == displays.end()) {
    return "no display " + Quoted(display) + " in " + path_ + " (it has " + Listed(displays) + ")";
  }
  const std::vector<std::string> views = Views(display);
  if (std::find(views.begin(), views.end(), view) == views.end()) {
    return "no view " + Quoted(view) + " of the display " + Quoted(display) + " in " + path_ +
           " (it has " + Listed(views) + ")";
  }
  return "";
}

std::string ColourConfig::SpaceNamed(const std::string& name) const {
  if (name.empty()) return "";
  // Accepts a space's name, an alias or a role.
  OCIO::ConstColorSpaceRcPtr space = impl_->config->getColorSpace(name.c_str());
  // The library gives a null pointer for a name it does not know, which becomes the empty string
  // here.
  return space ? space->getName() : "";
}

std::string ColourConfig::Resolve(const std::string& name, std::string* space) const {
  *space = SpaceNamed(name);
  if (!space->empty()) return "";
  return "no colour space " + Quoted(name) + " in " + path_ + " (it has " + Listed(Spaces()) + ")";
}

std::string ColourConfig::RoleSpace(const std::string& role) const {
  // Without this test SpaceNamed would also accept a plain space or alias that happens to carry
  // the role's name.
  if (!impl_->config->hasRole(role.c_str())) return "";
  return SpaceNamed(role);
}

bool ColourConfig::IsDisplayReferred(const std::string& space) const {
  OCIO::ConstColorSpaceRcPtr found = impl_->config->getColorSpace(space.c_str());
  // A name the config does not know is treated as not display-referred; IsData and HoldsUnitRange
  // answer false for it in the same way.
  if (!found) return false;
  // The reference type settles it for spaces defined from the display reference. The encoding test
  // below catches those defined from the scene reference but encoded for a screen.
  if (found->getReferenceSpaceType() == OCIO::REFERENCE_SPACE_DISPLAY) return true;
  const std::string encoding = found->getEncoding();
  return encoding == "sdr-video" || encoding == "hdr-video";
}

bool ColourConfig::IsData(const std::string& space) const {
  OCIO::ConstColorSpaceRcPtr found = impl_->config->getColorSpace(space.c_str());
  return found && found->isData();
}

bool ColourConfig::HoldsUnitRange(const std::string& space) const {
  OCIO::ConstColorSpaceRcPtr found = impl_->config->getColorSpace(space.c_str());
  return IsDisplayReferred(space) || (found && std::string(found->getEncoding()) == "log");
}

namespace {

std::shared_ptr<const ColourProcessor> MadeProcessor(const OCIO::ConstProcessorRcPtr& made) {
  auto impl = std::make_shared<ColourProcessor::Impl>();
  // The no-op flag is kept beside the CPU processor so that applying it can return before touching
  // a pixel.
  impl->noOp = made->isNoOp();
  impl->cpu = made->getOptimizedCPUProcessor(OCIO::BIT_DEPTH_F32, OCIO::BIT_DEPTH_F32,
                                             OCIO::OPTIMIZATION_DEFAULT);
  return std::make_shared<const ColourProcessor>(std::move(impl));
}

OCIO::TransformRcPtr Converted(const std::string& from, const std::string& to) {
  OCIO::ColorSpaceTransformRcPtr conversion = OCIO::ColorSpaceTransform::Create();
  conversion->setSrc(from.c_str());
  conversion->setDst(to.c_str());
  return conversion;
}

// One stop doubles the values: 1 gives a gain of 2, and -1 gives 0.5. The gain sits on the first
// three diagonal entries, and the last stays 1 so that alpha is not scaled.
OCIO::TransformRcPtr Gain(double stops) {
  const double gain = std::exp2(stops);
  const double matrix[16] = {gain, 0, 0, 0, 0, gain, 0, 0, 0, 0, gain, 0, 0, 0, 0, 1};
  OCIO::MatrixTransformRcPtr scaled = OCIO::MatrixTransform::Create();
  scaled->setMatrix(matrix);
  return scaled;
}

}  // namespace

std::string ColourConfig::DisplayProcessor(
    const std::string& space, const std::string& display, const std::string& view,
    double exposureStops, std::shared_ptr<const ColourProcessor>* processor) const {
  // Checked before the library is asked, so a mistyped name gets an error that lists the choices.
  if (std::string error = CheckDisplayView(display, view); !error.empty()) return error;
  const OCIO::ConstConfigRcPtr& config = impl_->config;
  try {
    std::string viewSpace = config->getDisplayViewColorSpaceName(display.c_str(), view.c_str());
    // A view shared between displays can hold this token in place of a space, meaning the space
    // that has the display's own name.
    if (viewSpace == OCIO::OCIO_VIEW_USE_DISPLAY_NAME) viewSpace = display;
    const std::string linear = RoleSpace("scene_linear");
    const bool exposed = exposureStops != 0.0;
    // The steps run in the order they are appended. If none is appended, the group is empty and
    // the values come through unchanged.
    OCIO::GroupTransformRcPtr steps = OCIO::GroupTransform::Create();
    // Data on either side rules out a conversion, so the stored values are shown directly, with at
    // most the exposure gain.
    if (IsData(viewSpace) || IsData(space)) {
      if (exposed) steps->appendTransform(Gain(exposureStops));
    } else {
      // The values the view takes: the file's own, or scene-linear ones
      // with the exposure applied.
      std::string from = space;
      // Exposure is a plain multiplication only in linear light, hence the detour: at one stop a
      // linear 0.18 becomes 0.36. From here on the source is the linear space, and the step into
      // the display must start from there, not from the original space.
      if (exposed && !linear.empty()) {
        steps->appendTransform(Converted(space, linear));
        steps->appendTransform(Gain(exposureStops));
        from = linear;
      } else if (exposed) {
        // With no scene_linear role to go through, the gain multiplies the values as they are
        // stored, and the source space stays the same.
        steps->appendTransform(Gain(exposureStops));
      }
      if (IsDisplayReferred(space)) {
        // A plain space conversion in place of the view transform keeps the view's tone curve off
        // an image that already has its look. It starts from the linear space when exposure was
        // applied there.
        steps->appendTransform(Converted(from, viewSpace));
      } else {
        OCIO::DisplayViewTransformRcPtr shown = OCIO::DisplayViewTransform::Create();
        shown->setSrc(from.c_str());
        shown->setDisplay(display.c_str());
        shown->setView(view.c_str());
        steps->appendTransform(shown);
      }
    }
    *processor = MadeProcessor(config->getProcessor(steps));
    return "";
  } catch (const std::exception& failure) {
    return "cannot show " + Quoted(space) + " on " + Quoted(display) + " through " + Quoted(view) +
           " with " + path_ + ": " + failure.what();
  }
}

// An unknown name or an impossible conversion makes the library throw, and the caller's processor
// then keeps the value it had.
std::string ColourConfig::Processor(const std::string& from, const std::string& to,
                                    std::shared_ptr<const ColourProcessor>* processor) const {
  try {
    *processor = MadeProcessor(impl_->config->getProcessor(from.c_str(), to.c_str()));
    return "";
  } catch (const std::exception& failure) {
    return "cannot convert from " + Quoted(from) + " to " + Quoted(to) + " with " + path_ + ": " +
           failure.what();
  }
}

}  // namespace tintora::host
