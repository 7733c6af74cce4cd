// The session's colour: the spaces the image is read, graded and written
// in by the rule every front end follows (runtime/colour/colour_spaces.h),
// the grading in the working space, and the pictures shown through a
// display and view of the config.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "runtime/colour/colour_render.h"
#include "runtime/core/frame_render.h"
#include "studio/program_command.h"
#include "studio/session_failures.h"
#include "studio/studio_session.h"

namespace tintora::studio {
namespace {

constexpr size_t MaxViewsKept = 256;

bool FloatSamples(host::FileSamples samples) {
  return samples == host::FileSamples::Half || samples == host::FileSamples::Float;
}

}  // namespace

std::string StudioSession::PlanColourLocked(const host::ImageReadResult& image,
                                            host::ColourConversion* conversion) const {
  *conversion = {};
  const host::ColourConfig* config = options_.colourConfig.get();
  if (config == nullptr) return "";
  host::ImageColourFacts facts;
  const host::ImageLevel& level = image.info.file->subimages[image.info.subimage].levels[0];
  facts.attribute = level.spec.get_string_attribute("oiio:ColorSpace");
  facts.floatSamples = FloatSamples(image.info.samples);
  if (colourManaged_) return host::PlanColourConversion(*config, colour_, facts, conversion);
  // Not managed: the stored values are graded, as every host grades them;
  // the file's space by the rule still says how to show them.
  std::string error = host::ChooseColourSpaces(*config, {}, facts, &conversion->spaces);
  conversion->spaces.working = conversion->spaces.output = conversion->spaces.input;
  return error;
}

Failure StudioSession::RenderGradedLocked(const EffectWorld& input, host::OwnedWorld* output) {
  if (!conversion_.Converts()) return RenderWorldLocked(input, output);
  // The conversion is made in place: on a copy, so that the image stays.
  host::OwnedWorld working;
  const int32_t made =
      std::max(host::OwnedWorld::Make(input.width, input.height, input.pixelFormat, working),
               host::OwnedWorld::Make(input.width, input.height, input.pixelFormat, *output));
  if (made != 0) {
    return Failure{500, "the output image could not be made (error " + std::to_string(made) + ")"};
  }
  const size_t rowBytes = size_t(host::PixelBytesOf(input.pixelFormat)) * size_t(input.width);
  for (int32_t y = 0; y < input.height; ++y) {
    std::memcpy(working.RowBytes(y),
                static_cast<const uint8_t*>(input.data) + ptrdiff_t(y) * input.rowBytes, rowBytes);
  }
  host::FrameRender frame;
  frame.time = instance_.Time();
  frame.output = output->record();
  const host::Outcome outcome =
      host::RenderInWorkingSpace(instance_, frame, *working.record(), conversion_, false);
  if (outcome.error != 0) return PluginFailed("rendering", outcome);
  return {};
}

Failure StudioSession::ShownLocked(const EffectWorld& world, const std::string& space,
                                   const FloatView& floatView, Rgba8Image* out) {
  const host::ColourConfig* config = options_.colourConfig.get();
  if (config == nullptr) {
    *out = ToRgba8(world);
    return {};
  }
  // Exposure is for float images only, as the page offers it.
  const bool exposed = host::BitsPerChannelOf(world.pixelFormat) == 32;
  const std::pair<std::string, double> key{space, exposed ? floatView.exposureStops : 0.0};
  // One per exposure the slider stops at is plenty; any number may be asked.
  if (shown_.size() >= MaxViewsKept && shown_.count(key) == 0) shown_.clear();
  std::shared_ptr<const host::ColourProcessor>& view = shown_[key];
  if (view == nullptr) {
    const std::string error = config->DisplayProcessor(space, display_, view_, key.second, &view);
    if (!error.empty()) {
      shown_.erase(key);
      return Failure{500, error};
    }
  }
  *out = ToRgba8(world, view.get());
  return {};
}

nlohmann::json StudioSession::Colour() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ColourLocked();
}

nlohmann::json StudioSession::ColourLocked() const {
  const host::ColourConfig* config = options_.colourConfig.get();
  if (config == nullptr) return {{"managed", false}};
  nlohmann::json displays = nlohmann::json::array();
  for (const std::string& display : config->Displays()) {
    displays.push_back({{"name", display}, {"views", config->Views(display)}});
  }
  const host::ColourSpaces& spaces = conversion_.spaces;
  return {
      {"config", config->Path()},
      {"managed", colourManaged_},
      {"converts", conversion_.Converts()},
      {"input", spaces.input},
      {"inputFrom", spaces.inputFrom},
      {"working", spaces.working},
      {"output", spaces.output},
      // What the page asked for; empty when the rule chooses.
      {"workingAsked", colour_.working},
      {"display", display_},
      {"view", view_},
      {"spaces", config->Spaces()},
      {"displays", displays},
  };
}

Failure StudioSession::SetColour(const std::string& working, const std::string& display,
                                 const std::string& view) {
  const host::ColourConfig* config = options_.colourConfig.get();
  if (config == nullptr) return Refused("the studio was started without a colour config");
  std::string space;
  if (!working.empty()) {
    if (std::string error = config->Resolve(working, &space); !error.empty()) return Refused(error);
  }
  if (std::string error = config->CheckDisplayView(display, view); !error.empty()) {
    return Refused(error);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (control_.Dragging()) return Failure{409, "the control is being dragged"};
  if (display != display_ || view != view_) {
    display_ = display;
    view_ = view;
    shown_.clear();
    ++generation_;
  }
  if (working == colour_.working) return {};
  const host::ColourRequest before = colour_;
  const bool managedBefore = colourManaged_;
  colour_.working = working;
  colourManaged_ = options_.colourManaged || !working.empty();
  // Read again: a conversion grades at float depth, and the spaces follow.
  const std::string failed = LoadImageLocked(readPath_, imagePath_);
  if (!failed.empty()) {
    colour_ = before;
    colourManaged_ = managedBefore;
    return Refused(failed);
  }
  return {};
}

std::string StudioSession::ColourArgumentsLocked() const {
  if (!colourManaged_) return "";
  std::string arguments;
  for (const auto& [option, value] : {std::pair{"--ocio", &colour_.config},
                                      {"--colorspace", &colour_.input},
                                      {"--working", &colour_.working},
                                      {"--out-colorspace", &colour_.output}}) {
    if (value->empty()) continue;
    // The config by its full path, as the image is named: the command may
    // be run from another folder.
    std::error_code ignored;
    const std::string word =
        value == &colour_.config ? std::filesystem::absolute(*value, ignored).string() : *value;
    arguments += std::string(" ") + option + " " + ShellQuoted(word);
  }
  return arguments;
}

}  // namespace tintora::studio
