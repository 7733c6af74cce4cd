/*
 * Ties an effect instance and its control panel to the image being edited, and reports them as one
 * JSON state. Open prepares the output folder, then loads either the first frame of a sequence or
 * a single image. State and SetTime take the mutex and hand over to the functions ending in
 * Locked, which do not take it themselves; Open calls those before it has given the session to
 * anyone. A change of time moves the instance first, then the panel, then the frame, and the
 * generation count goes up as time or image changes.
 */
#include "studio/studio_session.h"

#include <algorithm>
#include <system_error>

#include "runtime/core/param_table.h"
#include "runtime/drawing/panel_edits.h"
#include "runtime/drawing/panel_format.h"
#include "runtime/settings/preset_format.h"
#include "runtime/settings/settings_io.h"
#include "studio/orientation.h"

namespace tintora::studio {
namespace {

// Angles and sliders are held in 65536ths, so 98304 is shown as 1.5. Other types pass through as
// whole numbers.
double UserUnits(int32_t type, int32_t value) {
  if (type == ParamTypeAngle || type == ParamTypeSlider) return value / 65536.0;
  return value;
}

// The file's own kind of values, which the world's depth does not tell
// apart (half and float both become float).
const char* SamplesName(host::FileSamples samples) {
  switch (samples) {
    case host::FileSamples::UInt8:
      return "uint8";
    case host::FileSamples::UInt16:
      return "uint16";
    case host::FileSamples::Half:
      return "half";
    case host::FileSamples::Float:
      return "float";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

}  // namespace

StudioSession::StudioSession(host::Instance& instance, host::ControlPanel& panel,
                             host::ControlHost& control, const StudioOptions& options)
    : instance_(instance),
      panel_(panel),
      control_(control),
      options_(options),
      lookNotes_(options.lookNotes),
      colour_(options.colour),
      colourManaged_(options.colourManaged && options.colourConfig != nullptr),
      display_(options.display),
      view_(options.view) {
  // Without a configuration there are no defaults to ask for, and colour management stays off
  // whatever the options say. The display is settled first, because the default view depends on
  // it.
  if (options.colourConfig != nullptr) {
    if (display_.empty()) display_ = options.colourConfig->DefaultDisplay();
    if (view_.empty()) view_ = options.colourConfig->DefaultView(display_);
  }
}

std::unique_ptr<StudioSession> StudioSession::Open(
    host::Instance& instance, host::ControlPanel& panel, host::ControlHost& control,
    const std::string& imagePath, const StudioOptions& options, std::string* error) {
  std::unique_ptr<StudioSession> session(new StudioSession(instance, panel, control, options));
  // Comes before the image is read, so an unusable output folder ends the opening early.
  session->folder_ = OutputFolder::Open(options.outputFolder, error);
  if (session->folder_ == nullptr) return nullptr;
  // When there are frames, imagePath is not used.
  if (!options.frames.empty()) {
    // The sequence opens on its first frame, at that frame's moment.
    const int32_t first = options.frames.front().time;
    instance.SetTime(first, 1, instance.Params().KeyTimeScale());
    const host::Outcome refreshed = host::RefreshPanel(instance, panel);
    if (refreshed.error != 0) {
      *error = "the plug-in's UpdateParamsUi failed at time " + std::to_string(first);
      return nullptr;
    }
    *error = session->LoadFrameLocked(first);
    if (!error->empty()) return nullptr;
    return session;
  }
  // This overload of absolute() reports trouble through the code instead of throwing.
  std::error_code ignored;
  *error = session->LoadImageLocked(imagePath, std::filesystem::absolute(imagePath, ignored));
  if (!error->empty()) return nullptr;
  return session;
}

// Returns empty text on success. The new image is built up in local variables and moved into the
// members after the last check, so an error return comes before the present image is replaced.
std::string StudioSession::LoadImageLocked(const std::string& readPath,
                                           const std::filesystem::path& shownPath) {
  host::ReadImageOptions read;
  read.alpha = options_.alpha;
  read.layer = options_.layer;
  host::ImageReadResult image = host::ReadImage(readPath, read);
  if (!image.error.empty()) return image.error;
  host::ColourConversion conversion;
  if (std::string error = PlanColourLocked(image, &conversion); !error.empty()) {
    return "cannot show " + shownPath.string() + ": " + error;
  }
  // A conversion grades at float depth, as `tintora render` does.
  if (conversion.Converts() && host::BitsPerChannelOf(image.world.record()->pixelFormat) != 32) {
    // The conversion can be planned only from an image already read, so a file of 8 or 16 bits
    // that needs one is read a second time, as float.
    read.depth = 32;
    image = host::ReadImage(readPath, read);
    if (!image.error.empty()) return image.error;
  }
  host::OwnedWorld preview;
  // Made from the image that is finally kept, after a possible second read, so that preview and
  // full image have the same depth.
  const std::string scaled = ScaleWorld(*image.world.record(), options_.previewSide, &preview);
  if (!scaled.empty()) return shownPath.string() + ": " + scaled;
  // Has to come before image.info is moved from below. A file without the attribute counts as 1,
  // which is upright.
  const host::ImageLevel& level = image.info.file->subimages[image.info.subimage].levels[0];
  orientation_ = OrientationOf(level.spec.get_int_attribute("Orientation", 1));
  fullInput_ = std::move(image.world);
  imageInfo_ = std::move(image.info);
  previewInput_ = std::move(preview);
  imagePath_ = shownPath;
  readPath_ = readPath;
  conversion_ = std::move(conversion);
  // The renders kept are of the other image, and maybe of other sizes.
  preview_ = Rendered{};
  full_ = Rendered{};
  croppedRegion_.reset();
  // Pages compare this number to learn that pictures they hold are out of date.
  ++generation_;
  return "";
}

std::string StudioSession::LoadFrameLocked(int32_t time) {
  // Nothing has been shown before the first load, so the comparison fails then and the frame is
  // read. Later, asking for the frame on show costs nothing.
  if (frameShown_ == time) return "";
  const auto frame = std::find_if(options_.frames.begin(), options_.frames.end(),
                                  [time](const PlateFrame& f) { return f.time == time; });
  // Between the frames of a list with gaps the last one read stays.
  if (frame == options_.frames.end()) return "";
  std::error_code ignored;
  const std::string failed =
      LoadImageLocked(frame->file, std::filesystem::absolute(frame->file, ignored));
  // Set only on success, so a frame that could not be read is tried again the next time it is
  // asked for.
  if (failed.empty()) frameShown_ = time;
  return failed;
}

nlohmann::json StudioSession::State() {
  // std::mutex cannot be taken twice by one thread, so code that already holds it has to call
  // StateLocked instead.
  std::lock_guard<std::mutex> lock(mutex_);
  return StateLocked();
}

nlohmann::json StudioSession::StateLocked() {
  nlohmann::json params = nlohmann::json::array();
  // Entry 0 is left out, so the first element of the array carries index 1. The page should use
  // "index" and not the position in the array.
  for (int32_t index = 1; index < panel_.Count(); ++index) {
    const host::PanelEntry& entry = panel_.Entry(index);
    nlohmann::json param = {
        {"index", index},
        {"type", host::ParamTypeName(entry.type)},
        {"title", host::PanelTitle(entry)},
        {"name", entry.name},
        {"label", entry.label},
        {"value", UserUnits(entry.type, entry.value)},
        {"text", host::FormatPanelValue(entry)},
        {"greyed", entry.Greyed()},
    };
    const ParamValue& declared = instance_.Params().Declaration(index);
    if (entry.type == ParamTypePopup) {
      std::vector<std::string> items;
      // Choices are numbered from 1 up to and including numChoices, as the popup's value is.
      for (int32_t choice = 1; choice <= declared.u.popup.numChoices; ++choice) {
        items.push_back(host::PopupItem(entry.items, choice));
      }
      param["items"] = items;
    }
    if (entry.type == ParamTypeSlider) {
      // Scaled as UserUnits scales the value, so the three can be compared directly.
      param["min"] = declared.u.slider.sliderMin / 65536.0;
      param["max"] = declared.u.slider.sliderMax / 65536.0;
    }
    params.push_back(param);
  }
  nlohmann::json state = {{"generation", generation_}, {"params", params}, {"notes", lookNotes_}};
  const EffectWorld& full = *fullInput_.record();
  const EffectWorld& preview = *previewInput_.record();
  // A 4000 by 3000 image whose orientation swaps the sides is reported as 3000 by 4000; the stored
  // worlds stay unturned.
  const bool swapped = SwapsSides(orientation_);
  state["image"] = {
      {"name", imagePath_.filename().string()},
      // As seen, turned as the file says.
      {"width", swapped ? full.height : full.width},
      {"height", swapped ? full.width : full.height},
      {"previewWidth", swapped ? preview.height : preview.width},
      {"previewHeight", swapped ? preview.width : preview.height},
      {"orientation", orientation_},
      {"layer", options_.layer},
      {"layers", LayersLocked()},
      {"depth", host::BitsPerChannelOf(fullInput_.record()->pixelFormat)},
      {"samples", SamplesName(imageInfo_.samples)},
      {"renderName", RenderNameLocked()},
      // How the effect takes the colour: divided by alpha first or as stored.
      {"alpha", !imageInfo_.hasAlpha                ? "none"
                : imageInfo_.channels.premultiplied ? "premultiplied"
                                                    : "straight"},
  };
  host::Preset preset;
  // When the settings cannot be captured, "preset" is missing from the state and the rest is still
  // sent. The text is parsed so that it nests as an object and not as a quoted string.
  if (host::CapturePreset(instance_, &preset).empty()) {
    state["preset"] = nlohmann::json::parse(host::PresetToJson(preset));
  }
  // A slider over the keyed span (and the time shown, should it lie
  // outside) when anything is animated.
  const std::vector<int32_t> keys = KeyTimesLocked();
  state["time"] = {{"current", instance_.Time()}, {"keys", keys}};
  if (!options_.frames.empty()) {
    std::vector<int32_t> frames;
    for (const PlateFrame& frame : options_.frames) frames.push_back(frame.time);
    state["time"]["frames"] = frames;
    // "frame" can differ from the current time: with frames at 10 and 20, time 15 still shows the
    // one read last.
    state["sequence"] = {{"pattern", std::filesystem::path(options_.sequence).filename().string()},
                         {"frame", frameShown_.value_or(frames.front())}};
  }
  state["mix"] = instance_.Mix();
  state["colour"] = ColourLocked();
  state["dragging"] = control_.Dragging();
  state["undoSteps"] = history_.UndoSteps();
  state["redoSteps"] = history_.RedoSteps();
  return state;
}

std::vector<int32_t> StudioSession::KeyTimesLocked() const {
  std::vector<int32_t> times;
  const host::ParamStore& params = instance_.Params();
  for (int32_t index = 1; index < instance_.NumParams(); ++index) {
    for (const host::ParamKey& key : params.Keys(index)) times.push_back(key.time);
  }
  // std::unique drops only neighbours that are equal, hence the sort first. Keys at 0, 30 and at
  // 0, 60 on two parameters give 0, 30, 60.
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

Failure StudioSession::SetTime(int32_t time) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Refused before anything changes, so a drag under way keeps the time it started with.
  if (control_.Dragging()) return Failure{409, "the control is being dragged"};
  instance_.SetTime(time, 1, instance_.Params().KeyTimeScale());
  const host::Outcome refreshed = host::RefreshPanel(instance_, panel_);
  // The time has already moved here, so the count goes up even if the refresh or the frame then
  // fails. Loading another frame raises it once more.
  ++generation_;
  if (refreshed.error != 0) {
    return Failure{500, "the plug-in's UpdateParamsUi failed at time " + std::to_string(time) +
                            " (error " + std::to_string(refreshed.error) + ")"};
  }
  // Last, as in Open: the panel already shows this time when the frame is read.
  const std::string failed = LoadFrameLocked(time);
  if (!failed.empty()) return Failure{500, failed};
  return {};
}

}  // namespace tintora::studio
