#include "studio/studio_session.h"

#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>
#include <system_error>

#include "runtime/core/frame_render.h"
#include "runtime/core/param_table.h"
#include "runtime/drawing/panel_edits.h"
#include "runtime/drawing/panel_format.h"
#include "runtime/settings/preset_format.h"
#include "runtime/settings/preset_library.h"
#include "runtime/settings/settings_file.h"
#include "runtime/settings/settings_io.h"
#include "studio/output_folder.h"

namespace tintora::studio {
namespace {

// Mouse positions beyond this are no gesture a user makes on a 256-pixel
// control; the plug-in works them out in 16 bits.
constexpr int32_t MaxControlCoordinate = 4096;

Failure Refused(std::string message) {
  return Failure{400, std::move(message)};
}

Failure PluginFailed(const std::string& what, const host::Outcome& outcome) {
  std::string message = what + " failed with error " + std::to_string(outcome.error);
  if (outcome.ShowsMessage() && !outcome.message.empty()) message += ": " + outcome.message;
  return Failure{500, message};
}

const char* TypeName(int32_t type) {
  switch (type) {
    case ParamTypePopup:
      return "popup";
    case ParamTypeAngle:
      return "angle";
    case ParamTypeSlider:
      return "slider";
    case ParamTypeCheckbox:
      return "checkbox";
    case ParamTypeArbitrary:
      return "custom";
    default:
      return "layer";
  }
}

double UserUnits(int32_t type, int32_t value) {
  if (type == ParamTypeAngle || type == ParamTypeSlider) return value / 65536.0;
  return value;
}

cairo_status_t AppendPngBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The files the studio writes, and opens.
constexpr std::initializer_list<const char*> ImageExtensions = {"png", "tif", "tiff",
                                                                "exr", "jpg", "jpeg"};
constexpr std::initializer_list<const char*> SettingsExtensions = {"json"};

// One word for a POSIX shell: as it is when nothing in it is special there,
// else in single quotes.
std::string ShellQuoted(const std::string& word) {
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) {
    return std::isalnum(c) || std::strchr("/._-+=:,@%", c) != nullptr;
  });
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool HasExtension(const std::string& name, std::initializer_list<const char*> known) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = name.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* one : known) {
    if (extension == one) return true;
  }
  return false;
}

// The writers name the file by the path they were given; the user knows it
// by the folder's own path.
std::string AsShown(std::string message, const OutputPath& target) {
  const size_t at = message.find(target.writePath);
  if (at != std::string::npos) message.replace(at, target.writePath.size(), target.path.string());
  return message;
}

bool SameFile(int folder, const std::string& name, const std::string& other) {
  struct stat one {};
  struct stat two {};
  return fstatat(folder, name.c_str(), &one, 0) == 0 && stat(other.c_str(), &two) == 0 &&
         one.st_dev == two.st_dev && one.st_ino == two.st_ino;
}

// The colour range of a preset's section name, 0 reds .. 5 magentas; -1
// for any other name.
int RangeNumber(const std::string& name) {
  for (int range = 0; range < host::FlatRangeCount; ++range) {
    if (name == host::PresetChannelNames[range + 1]) return range;
  }
  return -1;
}

// The PNG the page gets for `view`; Difference is the heat map of the two,
// RangeEffect their differences as grey levels.
Failure Encoded(PictureView view, const Rgba8Image& before, const Rgba8Image& after, Picture* out) {
  if (view == PictureView::Difference || view == PictureView::RangeEffect) {
    Difference difference = HeatMap(
        before, after, view == PictureView::Difference ? ChangeShown::Heat : ChangeShown::Grey);
    out->changedPixels = difference.changedPixels;
    out->largestChange = difference.largest;
    out->png = EncodePng(difference.heatMap);
  } else {
    out->png = EncodePng(view == PictureView::Before ? before : after);
  }
  if (out->png.empty()) return Failure{500, "the picture could not be encoded"};
  return {};
}

// A preset's names of a range's endpoints: its first four keys.
constexpr std::string_view EndpointKeys[] = {host::PresetRangeKeys[0], host::PresetRangeKeys[1],
                                             host::PresetRangeKeys[2], host::PresetRangeKeys[3]};

// The settings with only the selected channel's amounts: those of every
// other range, and the master's unless it is selected, at zero, and
// colorize off, so that a render shows what that channel does alone.
host::InstanceSettings SelectedChannelAlone(host::InstanceSettings settings) {
  const int32_t kept = settings.channelControl.value - host::PresetChannelMaster;
  const auto alone = [&](host::FlatRange& flat) {
    for (int i = 0; i < host::FlatMasterFields; ++i) {
      if (kept != 0) host::WriteFlatField(flat, i, 0);
    }
    for (int range = 0; range < host::FlatRangeCount; ++range) {
      if (range + 1 == kept) continue;
      for (int field = int(std::size(EndpointKeys)); field < host::FlatFieldsPerRange; ++field) {
        host::WriteFlatField(flat, host::FlatRangeField(range, field), 0);
      }
    }
  };
  alone(settings.channelRange.value);
  for (host::Keyframe<host::FlatRange>& key : settings.channelRange.keyframes) alone(key.value);
  settings.colorize.value = 0;
  for (host::Keyframe<int32_t>& key : settings.colorize.keyframes) key.value = 0;
  return settings;
}

}  // namespace

StudioSession::StudioSession(host::Instance& instance, host::ControlPanel& panel,
                             host::ControlHost& control, const StudioOptions& options)
    : instance_(instance),
      panel_(panel),
      control_(control),
      options_(options),
      lookNotes_(options.lookNotes) {}

std::unique_ptr<StudioSession> StudioSession::Open(
    host::Instance& instance, host::ControlPanel& panel, host::ControlHost& control,
    const std::string& imagePath, const StudioOptions& options, std::string* error) {
  std::unique_ptr<StudioSession> session(new StudioSession(instance, panel, control, options));
  session->folder_ = OutputFolder::Open(options.outputFolder, error);
  if (session->folder_ == nullptr) return nullptr;
  std::error_code ignored;
  *error = session->LoadImageLocked(imagePath, std::filesystem::absolute(imagePath, ignored));
  if (!error->empty()) return nullptr;
  return session;
}

std::string StudioSession::LoadImageLocked(const std::string& readPath,
                                           const std::filesystem::path& shownPath) {
  host::ReadImageOptions read;
  read.alpha = options_.alpha;
  host::ImageReadResult image = host::ReadImage(readPath, read);
  if (!image.error.empty()) return image.error;
  host::OwnedWorld preview;
  const std::string scaled = ScaleWorld(*image.world.record(), options_.previewSide, &preview);
  if (!scaled.empty()) return shownPath.string() + ": " + scaled;
  fullInput_ = std::move(image.world);
  imageInfo_ = std::move(image.info);
  previewInput_ = std::move(preview);
  imagePath_ = shownPath;
  // The renders kept are of the other image, and maybe of other sizes.
  preview_ = Rendered{};
  full_ = Rendered{};
  croppedRegion_.reset();
  ++generation_;
  return "";
}

nlohmann::json StudioSession::State() {
  std::lock_guard<std::mutex> lock(mutex_);
  return StateLocked();
}

nlohmann::json StudioSession::StateLocked() {
  nlohmann::json params = nlohmann::json::array();
  for (int32_t index = 1; index < panel_.Count(); ++index) {
    const host::PanelEntry& entry = panel_.Entry(index);
    nlohmann::json param = {
        {"index", index},
        {"type", TypeName(entry.type)},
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
      for (int32_t choice = 1; choice <= declared.u.popup.numChoices; ++choice) {
        items.push_back(host::PopupItem(entry.items, choice));
      }
      param["items"] = items;
    }
    if (entry.type == ParamTypeSlider) {
      param["min"] = declared.u.slider.sliderMin / 65536.0;
      param["max"] = declared.u.slider.sliderMax / 65536.0;
    }
    params.push_back(param);
  }
  nlohmann::json state = {{"generation", generation_}, {"params", params}, {"notes", lookNotes_}};
  state["image"] = {
      {"name", imagePath_.filename().string()},
      {"width", fullInput_.record()->width},
      {"height", fullInput_.record()->height},
      {"previewWidth", previewInput_.record()->width},
      {"previewHeight", previewInput_.record()->height},
      {"depth", host::BitsPerChannelOf(fullInput_.record()->pixelFormat)},
      // How the effect takes the colour: divided by alpha first or as stored.
      {"alpha", !imageInfo_.hasAlpha                ? "none"
                : imageInfo_.channels.premultiplied ? "premultiplied"
                                                    : "straight"},
  };
  host::Preset preset;
  if (host::CapturePreset(instance_, &preset).empty()) {
    state["preset"] = nlohmann::json::parse(host::PresetToJson(preset));
  }
  // A slider over the keyed span (and the time shown, should it lie
  // outside) when anything is animated.
  const std::vector<int32_t> keys = KeyTimesLocked();
  state["time"] = {{"current", instance_.Time()}, {"keys", keys}};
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
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

Failure StudioSession::SetTime(int32_t time) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (control_.Dragging()) return Failure{409, "the control is being dragged"};
  instance_.SetTime(time, 1, instance_.Params().KeyTimeScale());
  const host::Outcome refreshed = host::RefreshPanel(instance_, panel_);
  ++generation_;
  if (refreshed.error != 0) {
    return Failure{500, "the plug-in's UpdateParamsUi failed at time " + std::to_string(time) +
                            " (error " + std::to_string(refreshed.error) + ")"};
  }
  return {};
}

Failure StudioSession::EditableLocked(int32_t index, std::string* title) {
  if (index < 1 || index >= panel_.Count()) {
    return Refused("there is no parameter " + std::to_string(index));
  }
  const host::PanelEntry& entry = panel_.Entry(index);
  *title = "\"" + host::PanelTitle(entry) + "\"";
  if (entry.Greyed()) return Refused(*title + " is greyed out");
  return {};
}

Failure StudioSession::Edit(int32_t index, double number) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string title;
  if (Failure refused = EditableLocked(index, &title); !refused.ok()) return refused;
  const host::PanelEntry& entry = panel_.Entry(index);
  if (!std::isfinite(number)) return Refused("the value is not a number");
  const ParamValue& declared = instance_.Params().Declaration(index);
  int32_t value = 0;
  switch (entry.type) {
    case ParamTypePopup:
      if (number != std::floor(number) || number < 1 || number > declared.u.popup.numChoices) {
        return Refused(title + " takes a choice from 1 to " +
                       std::to_string(declared.u.popup.numChoices));
      }
      value = int32_t(number);
      break;
    case ParamTypeCheckbox:
      if (number != 0 && number != 1) return Refused(title + " takes 0 or 1");
      value = int32_t(number);
      break;
    case ParamTypeAngle:
    case ParamTypeSlider: {
      const std::optional<int32_t> fixed = host::FixedFromUser(number);
      if (!fixed) return Refused("the value is out of range");
      if (entry.type == ParamTypeSlider &&
          (*fixed < declared.u.slider.validMin || *fixed > declared.u.slider.validMax)) {
        return Refused(title + " takes values from " +
                       host::FixedToText(declared.u.slider.validMin) + " to " +
                       host::FixedToText(declared.u.slider.validMax));
      }
      value = *fixed;
      break;
    }
    default:
      return Refused(title + " is not edited by a value");
  }
  return EditLocked(index, value, title);
}

Failure StudioSession::EditLocked(int32_t index, int32_t value, const std::string& title) {
  host::InstanceSettings before;
  if (Failure failure = CaptureLocked(&before); !failure.ok()) return failure;
  const host::EditOutcome outcome = host::EditParam(instance_, panel_, index, value);
  ++generation_;
  KeepStepLocked(before);
  if (outcome.error != 0) {
    return PluginFailed("editing " + title, outcome.changeSent && outcome.changed.error != 0
                                                ? outcome.changed
                                                : outcome.update);
  }
  return {};
}

Failure StudioSession::CaptureLocked(host::InstanceSettings* out) {
  const std::string failed = host::CaptureSettings(instance_, out);
  if (!failed.empty()) return Failure{500, "reading the settings failed: " + failed};
  return {};
}

void StudioSession::KeepStepLocked(const host::InstanceSettings& before) {
  host::InstanceSettings after;
  if (!CaptureLocked(&after).ok()) return;
  if (host::SettingsToJson(after) != host::SettingsToJson(before)) history_.Record(before);
}

Failure StudioSession::ApplyLocked(const host::InstanceSettings& settings,
                                   const std::string& what) {
  const std::string failed = host::ApplySettings(instance_, settings, what);
  panel_.ReloadValues();
  ++generation_;
  if (!failed.empty()) return Failure{500, failed};
  return {};
}

Failure StudioSession::Undo() {
  return TakeStep(true);
}

Failure StudioSession::Redo() {
  return TakeStep(false);
}

Failure StudioSession::TakeStep(bool back) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (control_.Dragging()) return Failure{409, "the control is being dragged"};
  host::InstanceSettings current;
  if (Failure failure = CaptureLocked(&current); !failure.ok()) return failure;
  std::optional<host::InstanceSettings> target =
      back ? history_.Undo(current) : history_.Redo(current);
  if (!target) return Failure{409, back ? "there is nothing to undo" : "there is nothing to redo"};
  return ApplyLocked(*target, back ? "undo" : "redo");
}

Failure StudioSession::ResetParam(int32_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string title;
  if (Failure refused = EditableLocked(index, &title); !refused.ok()) return refused;
  const host::PanelEntry& entry = panel_.Entry(index);
  const ParamUnion& declared = instance_.Params().Declaration(index).u;
  switch (entry.type) {
    case ParamTypePopup:
      return EditLocked(index, declared.popup.defaultChoice, title);
    case ParamTypeCheckbox:
      return EditLocked(index, declared.checkbox.defaultValue, title);
    case ParamTypeAngle:
      return EditLocked(index, declared.angle.defaultValue, title);
    case ParamTypeSlider:
      return EditLocked(index, declared.slider.defaultValue, title);
    default:
      return Refused(title + " has no single default; reset its colour range instead");
  }
}

Failure StudioSession::ResetRange(const std::string& range) {
  const int found = RangeNumber(range);
  if (found < 0) return Refused("\"" + range + "\" is not a colour range");
  std::lock_guard<std::mutex> lock(mutex_);
  host::InstanceSettings settings;
  if (Failure failure = CaptureLocked(&settings); !failure.ok()) return failure;
  const host::InstanceSettings before = settings;
  const host::FlatRange defaults = host::DefaultFlatRange();
  const auto resetIn = [&](host::FlatRange& flat) {
    for (int field = 0; field < host::FlatFieldsPerRange; ++field) {
      const int at = host::FlatRangeField(found, field);
      host::WriteFlatField(flat, at, host::ReadFlatField(defaults, at));
    }
  };
  resetIn(settings.channelRange.value);
  for (host::Keyframe<host::FlatRange>& key : settings.channelRange.keyframes) resetIn(key.value);
  Failure failure = ApplyLocked(settings, "resetting " + range);
  KeepStepLocked(before);
  return failure;
}

Failure StudioSession::ResetAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  host::InstanceSettings before;
  if (Failure failure = CaptureLocked(&before); !failure.ok()) return failure;
  Failure failure = ApplyLocked(host::DefaultInstanceSettings(), "resetting everything");
  KeepStepLocked(before);
  return failure;
}

Failure StudioSession::SetEndpoint(const std::string& range, const std::string& endpoint,
                                   int32_t degrees) {
  if (RangeNumber(range) < 0) return Refused("\"" + range + "\" is not a colour range");
  if (std::find(std::begin(EndpointKeys), std::end(EndpointKeys), endpoint) ==
      std::end(EndpointKeys)) {
    return Refused("\"" + endpoint +
                   "\" is not an endpoint: falloffStart, rangeStart, rangeEnd or falloffEnd");
  }
  if (!host::EndpointLimits.Holds(degrees)) {
    return Refused("an endpoint is a whole number of degrees from " +
                   std::to_string(host::EndpointLimits.min) + " to " +
                   std::to_string(host::EndpointLimits.max) + ", not " + std::to_string(degrees));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (control_.Dragging()) return Failure{409, "the control is being dragged"};
  host::InstanceSettings before;
  if (Failure failure = CaptureLocked(&before); !failure.ok()) return failure;
  const std::string failed = host::SetField(instance_, range + "." + endpoint, degrees);
  panel_.ReloadValues();
  ++generation_;
  KeepStepLocked(before);
  if (!failed.empty()) return Failure{500, failed};
  return {};
}

Failure StudioSession::RenderedLocked(bool fullSize, const EffectWorld** out) {
  Rendered& rendered = fullSize ? full_ : preview_;
  host::OwnedWorld& input = fullSize ? fullInput_ : previewInput_;
  if (rendered.valid && rendered.generation == generation_) {
    *out = rendered.world.record();
    return {};
  }
  rendered.valid = false;
  if (rendered.world.empty()) {
    const EffectWorld& from = *input.record();
    const int32_t made =
        host::OwnedWorld::Make(from.width, from.height, from.pixelFormat, rendered.world);
    if (made != 0) {
      return Failure{500,
                     "the output image could not be made (error " + std::to_string(made) + ")"};
    }
  }
  host::FrameRender frame;
  frame.input = input.record();
  frame.time = instance_.Time();
  frame.output = rendered.world.record();
  const host::Outcome outcome = host::RenderFrameAt(instance_, frame);
  if (outcome.error != 0) return PluginFailed("rendering", outcome);
  rendered.valid = true;
  rendered.generation = generation_;
  *out = rendered.world.record();
  return {};
}

Failure StudioSession::Render(PictureView view, bool fullSize, Picture* out) {
  Rgba8Image before;
  Rgba8Image after;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    out->generation = generation_;
    const EffectWorld& input = *(fullSize ? fullInput_ : previewInput_).record();
    before = ToRgba8(input);
    if (view == PictureView::RangeEffect) {
      Failure failure = RenderInputLocked(view, input, FloatView{}, &after);
      if (!failure.ok()) return failure;
    } else if (view != PictureView::Before) {
      const EffectWorld* rendered = nullptr;
      Failure failure = RenderedLocked(fullSize, &rendered);
      if (!failure.ok()) return failure;
      after = ToRgba8(*rendered);
    }
  }
  // Conversions and encoding need no lock: edits go on meanwhile.
  return Encoded(view, before, after, out);
}

Failure StudioSession::RenderRegion(PictureView view, const Region& region,
                                    const FloatView& floatView, Picture* out) {
  Rgba8Image before;
  Rgba8Image after;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    out->generation = generation_;
    if (croppedRegion_ != region) {
      croppedRegion_.reset();
      const std::string cropped = CropWorld(*fullInput_.record(), region, &croppedInput_);
      if (!cropped.empty()) return Refused(cropped);
      croppedRegion_ = region;
    }
    before = ToRgba8(*croppedInput_.record(), floatView);
    if (view != PictureView::Before) {
      Failure failure = RenderInputLocked(view, *croppedInput_.record(), floatView, &after);
      if (!failure.ok()) return failure;
    }
  }
  return Encoded(view, before, after, out);
}

Failure StudioSession::RenderInputLocked(PictureView view, const EffectWorld& input,
                                         const FloatView& floatView, Rgba8Image* out) {
  host::OwnedWorld output;
  const int32_t made = host::OwnedWorld::Make(input.width, input.height, input.pixelFormat, output);
  if (made != 0) {
    return Failure{500, "the output image could not be made (error " + std::to_string(made) + ")"};
  }
  host::InstanceSettings users;
  if (view == PictureView::RangeEffect) {
    if (Failure failure = CaptureLocked(&users); !failure.ok()) return failure;
    const std::string failed =
        host::ApplySettings(instance_, SelectedChannelAlone(users), "the selected channel alone");
    if (!failed.empty()) return Failure{500, failed};
  }
  host::FrameRender frame;
  frame.input = &input;
  frame.time = instance_.Time();
  frame.output = output.record();
  const host::Outcome outcome = host::RenderFrameAt(instance_, frame);
  if (view == PictureView::RangeEffect) {
    const std::string failed = host::ApplySettings(instance_, users, "the settings");
    if (!failed.empty()) return Failure{500, "putting the settings back failed: " + failed};
  }
  if (outcome.error != 0) return PluginFailed("rendering", outcome);
  *out = ToRgba8(*output.record(), floatView);
  return {};
}

Failure StudioSession::PixelAt(int32_t x, int32_t y, SourcePixel* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  const EffectWorld& image = *fullInput_.record();
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
    return Refused("the pixel " + std::to_string(x) + ", " + std::to_string(y) +
                   " is outside the " + std::to_string(image.width) + " x " +
                   std::to_string(image.height) + " image");
  }
  if (!ReadSourcePixel(image, x, y, out)) return Failure{500, "the image has no known depth"};
  return {};
}

Failure StudioSession::DrawControl(Picture* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  out->generation = generation_;
  // The control's tables follow the depth of the image rendered.
  const host::UiOutcome drawn = control_.Draw(previewInput_.record());
  if (drawn.outcome.error != 0) return PluginFailed("drawing the control", drawn.outcome);
  out->png.clear();
  if (cairo_surface_write_to_png_stream(control_.Surface().Cairo(), AppendPngBytes, &out->png) !=
      CAIRO_STATUS_SUCCESS) {
    return Failure{500, "the control could not be encoded"};
  }
  return {};
}

Failure StudioSession::ControlEvent(MouseEvent event, int32_t x, int32_t y, nlohmann::json* reply) {
  // Widened first: the magnitude of the most negative int32_t does not fit.
  if (std::abs(int64_t{x}) > MaxControlCoordinate || std::abs(int64_t{y}) > MaxControlCoordinate) {
    return Refused("the position is far outside the control");
  }
  std::lock_guard<std::mutex> lock(mutex_);
  host::UiOutcome outcome;
  if (event == MouseEvent::Press) {
    host::InstanceSettings before;
    if (Failure failure = CaptureLocked(&before); !failure.ok()) return failure;
    beforeGesture_ = std::move(before);
    outcome = control_.Click(x, y);
  } else {
    outcome = control_.Drag(x, y, event == MouseEvent::Release);
  }
  if (outcome.sent) ++generation_;
  // A whole drag, from the press, is one step.
  if (beforeGesture_ && !control_.Dragging()) {
    KeepStepLocked(*beforeGesture_);
    beforeGesture_.reset();
  }
  if (outcome.outcome.error != 0) return PluginFailed("the control event", outcome.outcome);
  *reply = {{"sent", outcome.sent},
            {"handled", outcome.Handled()},
            {"dragging", control_.Dragging()},
            {"generation", generation_}};
  return {};
}

Failure StudioSession::Press(int32_t x, int32_t y, nlohmann::json* reply) {
  return ControlEvent(MouseEvent::Press, x, y, reply);
}
Failure StudioSession::Move(int32_t x, int32_t y, nlohmann::json* reply) {
  return ControlEvent(MouseEvent::Move, x, y, reply);
}
Failure StudioSession::Release(int32_t x, int32_t y, nlohmann::json* reply) {
  return ControlEvent(MouseEvent::Release, x, y, reply);
}

Failure StudioSession::Save(SaveKind kind, const std::string& name, bool overwrite,
                            std::filesystem::path* written) {
  if (kind == SaveKind::Render && !HasExtension(name, ImageExtensions)) {
    return Refused("an image name ends in .png, .tif, .tiff, .exr, .jpg or .jpeg");
  }
  if (kind != SaveKind::Render && !HasExtension(name, SettingsExtensions)) {
    return Refused("settings and presets are saved as .json files");
  }
  // Under the lock, so that two saves of one new name do not both find it free.
  std::lock_guard<std::mutex> lock(mutex_);
  const OutputPath target = ResolveOutputName(*folder_, name);
  if (!target.error.empty()) return Refused(target.error);
  if (target.exists && SameFile(folder_->Handle(), name, imageInfo_.path)) {
    return Refused("\"" + name + "\" is the image being edited");
  }
  if (target.exists && !overwrite) {
    return Failure{409, "\"" + name + "\" already exists; it is replaced only when asked"};
  }
  std::string failed;
  if (kind == SaveKind::Settings) {
    failed = host::SaveSettings(instance_, target.writePath);
  } else if (kind == SaveKind::Preset) {
    failed = host::SavePreset(instance_, target.writePath);
  } else {
    const EffectWorld* rendered = nullptr;
    Failure failure = RenderedLocked(true, &rendered);
    if (!failure.ok()) return failure;
    host::WriteImageOptions write;
    write.source = &imageInfo_;
    failed = host::WriteImage(*rendered, target.writePath, write);
  }
  if (!failed.empty()) return Failure{500, AsShown(failed, target)};
  *written = target.path;
  return {};
}

std::string StudioSession::RenderCommand(const std::filesystem::path& preset) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::filesystem::path output = preset;
  output.replace_extension(".png");
  std::string command = "tintora render " + ShellQuoted(imagePath_.string()) + " " +
                        ShellQuoted(output.string()) + " --preset " + ShellQuoted(preset.string());
  if (instance_.Time() != 0) command += " --time " + std::to_string(instance_.Time());
  return command;
}

nlohmann::json StudioSession::Files() {
  nlohmann::json files = nlohmann::json::array();
  for (const std::string& name : PlainFileNames(*folder_)) {
    if (HasExtension(name, ImageExtensions)) {
      files.push_back({{"name", name}, {"kind", "image"}});
    } else if (HasExtension(name, SettingsExtensions)) {
      files.push_back({{"name", name}, {"kind", "settings"}});
    }
  }
  nlohmann::json looks = nlohmann::json::array();
  if (!options_.looks.empty()) {
    for (const host::LibraryLook& look : host::FindableLooks(options_.looks)) {
      if (look.error.empty())
        looks.push_back({{"name", look.name}, {"description", look.description}});
    }
  }
  return {{"folder", folder_->Path().string()}, {"files", files}, {"looks", looks}};
}

Failure StudioSession::OpenFile(const std::string& name) {
  const bool image = HasExtension(name, ImageExtensions);
  if (!image && !HasExtension(name, SettingsExtensions)) {
    return Refused("\"" + name + "\" is neither an image nor settings");
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (control_.Dragging()) return Failure{409, "the control is being dragged"};
  const OutputPath target = ResolveOutputName(*folder_, name);
  if (!target.error.empty()) return Refused(target.error);
  if (!target.exists) return Refused("\"" + name + "\" is not in the output folder");
  if (image) {
    const std::string failed = LoadImageLocked(target.writePath, target.path);
    if (!failed.empty()) return Refused(AsShown(failed, target));
    return {};
  }
  std::string refused;
  std::vector<std::string> notes;
  if (Failure failure = LoadSettingsStepLocked(target.writePath, &refused, &notes); !failure.ok()) {
    return failure;
  }
  if (!refused.empty()) return Refused(AsShown(refused, target));
  lookNotes_.clear();
  for (std::string& note : notes) lookNotes_.push_back(AsShown(std::move(note), target));
  return {};
}

Failure StudioSession::OpenLook(const std::string& name) {
  const std::string file = options_.looks.empty() ? "" : host::FindLook(name, options_.looks);
  if (file.empty()) return Refused("\"" + name + "\" is not a look of the library");
  std::lock_guard<std::mutex> lock(mutex_);
  if (control_.Dragging()) return Failure{409, "the control is being dragged"};
  std::string refused;
  std::vector<std::string> notes;
  if (Failure failure = LoadSettingsStepLocked(file, &refused, &notes); !failure.ok()) {
    return failure;
  }
  if (!refused.empty()) return Failure{500, refused};
  lookNotes_ = std::move(notes);
  return {};
}

Failure StudioSession::LoadSettingsStepLocked(const std::string& path, std::string* refused,
                                              std::vector<std::string>* notes) {
  host::InstanceSettings before;
  if (Failure failure = CaptureLocked(&before); !failure.ok()) return failure;
  host::RangeCheck check;
  *refused = host::LoadSettingsOrPreset(instance_, path, nullptr, &check);
  *notes = std::move(check.notes);
  panel_.ReloadValues();
  ++generation_;
  KeepStepLocked(before);
  return {};
}

}  // namespace tintora::studio
