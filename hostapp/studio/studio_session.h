// One effect instance as the studio page works on it: the image and its
// preview, through the host's control panel and "Channel Range" control, renders of
// the current settings, and the files saved into the output folder. Every
// plug-in command goes through one lock, so requests from any number of
// browser tabs reach the instance one at a time. The state and opening are
// in studio_session.cpp; edits and undo in session_edits.cpp, renders and
// picking in session_pictures.cpp, the control in session_control.cpp, and
// saving and opening files in session_files.cpp.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runtime/colour/colour_config.h"
#include "runtime/colour/colour_processor.h"
#include "runtime/colour/colour_spaces.h"
#include "runtime/core/alpha_mode.h"
#include "runtime/core/instance.h"
#include "runtime/core/world.h"
#include "runtime/drawing/control_host.h"
#include "runtime/drawing/panel.h"
#include "runtime/images/image_io.h"
#include "studio/area_sample.h"
#include "studio/output_folder.h"
#include "studio/preview_image.h"
#include "studio/settings_history.h"
#include "studio/source_pixel.h"

namespace tintora::studio {

// One frame of a plate sequence: its file, shown at its moment in the
// settings' keyframe units.
struct PlateFrame {
  int32_t time = 0;
  std::string file;
};

struct StudioOptions {
  std::filesystem::path outputFolder;  // absolute and real
  int32_t previewSide = 512;           // longest side of the preview
  std::filesystem::path looks;         // the library of looks; empty for none
  // What opening the settings to start from said of their values outside
  // their controls' limits (runtime/settings/look_ranges.h).
  std::vector<std::string> lookNotes;
  // How images opened take their alpha, for the previews and renders to file.
  host::AlphaMode alpha = host::AlphaMode::Auto;
  // The colour channels LAYER.R, LAYER.G, LAYER.B (and LAYER.A); empty for
  // R, G, B.
  std::string layer;
  // A sequence: the pattern as the user gave it and its frames in order;
  // moving the time to a frame's shows that frame's file. Empty for one
  // image.
  std::string sequence;
  std::vector<PlateFrame> frames;
  // The colour config the pictures are shown through (null: values shown
  // as stored), what the colour options asked for, and whether colour
  // management is on (runtime/colour/colour_spaces.h): then the image is
  // graded in the working space, as `tintora render` with the same options
  // grades it. The display and view the page starts on; empty for the
  // config's defaults.
  std::shared_ptr<const host::ColourConfig> colourConfig;
  host::ColourRequest colour;
  bool colourManaged = false;
  std::string display;
  std::string view;
};

// What went wrong with a request: 400 for one the studio refuses, 409 for a
// save onto an existing file not asked to replace it, 500 when
// the host or the plug-in fails. Status 0 is success.
struct Failure {
  int status = 0;
  std::string message;
  bool ok() const { return status == 0; }
};

// RangeEffect: how much the selected channel's settings alone change each
// pixel, as grey levels.
enum class PictureView { Before, After, Difference, RangeEffect };

struct Picture {
  std::string png;
  uint64_t generation = 0;  // of the settings the picture shows
  int64_t changedPixels = 0;
  int32_t largestChange = 0;
};

enum class SaveKind { Settings, Preset, Render };

class StudioSession {
 public:
  // `instance` has declared its parameters, has its sequence data and holds
  // the settings to start from; `panel` and `control` are the host's for it.
  // All three outlive the session. Null with a message when the image cannot
  // be read.
  static std::unique_ptr<StudioSession> Open(host::Instance& instance, host::ControlPanel& panel,
                                             host::ControlHost& control,
                                             const std::string& imagePath,
                                             const StudioOptions& options, std::string* error);
  StudioSession(const StudioSession&) = delete;
  StudioSession& operator=(const StudioSession&) = delete;

  // The panel as the host shows it, the current values as a preset, the
  // image's sizes, the generation of the settings (one more after every
  // change) and the notes of the look opened last: its values outside their
  // controls' limits, each with what the effect uses.
  nlohmann::json State();

  // The user sets parameter `index` to `number`: popup choice, checkbox 0
  // or 1, angle in degrees, slider in its units. Refused when the control is
  // greyed, has no such value or is the custom control; 409 while a drag on
  // the control goes on, as every change of the settings is.
  Failure Edit(int32_t index, double number);

  // Every edit, reset and whole drag on the control is one step, taken back
  // and again by these; 409 when there is none, or while a drag goes on.
  Failure Undo();
  Failure Redo();

  // Back to the declared defaults: one control (refused like an edit when
  // greyed), one colour range ("reds" .. "magentas": its endpoints and
  // amounts), or every parameter.
  Failure ResetParam(int32_t index);
  Failure ResetRange(const std::string& range);
  Failure ResetAll();

  // Moves the host's current time (in the settings' keyframe units): the
  // panel, the control and every render then show the keyframed settings
  // mixed at that time, and edits of animated parameters set keys there.
  Failure SetTime(int32_t time);

  // The host's mix of the result with the image (runtime/core/mix_blend.h),
  // 0..1: every picture, render to file and saved preset or settings follow
  // it. One undoable step; refused outside 0..1.
  Failure SetMix(double mix);

  // One endpoint ("falloffStart", "rangeStart", "rangeEnd", "falloffEnd")
  // of a colour range, in whole degrees 0..359.
  Failure SetEndpoint(const std::string& range, const std::string& endpoint, int32_t degrees);

  // All four endpoints of a colour range at once (falloffStart, rangeStart,
  // rangeEnd, falloffEnd), in whole degrees 0..359 that follow one another
  // going forward around the circle. Calls with `more` set, up to one
  // without, are one undoable step: a whole range dragged along.
  Failure SetRange(const std::string& range, const std::array<int32_t, 4>& ends, bool more);

  // The mean of an area of the full image (scale 1) before and after the
  // effect, in the file's own units; refused unless the area lies inside
  // the image. When colour management converts, the hues are of the means
  // in the working space, where the effect's ranges turn them.
  Failure SampleArea(const Region& area, AreaSample* before, AreaSample* after);

  // The look at a glance: every colour range's endpoints and amounts, the
  // master's amounts, and the hue circle before and after the look as the
  // plug-in renders it, one colour per degree.
  Failure Overview(nlohmann::json* out);

  // The spaces the image is read, graded and written in, the display and
  // view it is shown through, and the config's lists to choose from.
  nlohmann::json Colour();
  // Grades in `working` from now on ("" for the rule's choice; naming one
  // turns colour management on, as --working does), shown on `display`
  // through `view`. Refused, changing nothing, for names the config lacks.
  // The working space is part of the render to file and the command shown.
  Failure SetColour(const std::string& working, const std::string& display,
                    const std::string& view);

  // The image at the preview size, or at full size.
  Failure Render(PictureView view, bool fullSize, Picture* out);

  // A region of the full image, made smaller by its scale before the
  // plug-in renders only that: the effect works on each pixel alone, so
  // this equals the same region of a full render. Float pixels are shown
  // through `floatView`.
  Failure RenderRegion(PictureView view, const Region& region, const FloatView& floatView,
                       Picture* out);

  // The full image's pixel at (x, y), before the effect; refused outside the
  // image.
  Failure PixelAt(int32_t x, int32_t y, SourcePixel* out);

  // The "Channel Range" control as the plug-in draws it, one pixel per
  // control pixel.
  Failure DrawControl(Picture* out);

  // Mouse on the control, in control pixels. `reply` says whether the
  // plug-in handled the event and still wants drags.
  Failure Press(int32_t x, int32_t y, nlohmann::json* reply);
  Failure Move(int32_t x, int32_t y, nlohmann::json* reply);
  Failure Release(int32_t x, int32_t y, nlohmann::json* reply);

  // Writes a file of that plain name into the output folder: the host's
  // settings file or the readable preset (both .json), or the full image
  // rendered. A file already there is replaced only when `overwrite`.
  Failure Save(SaveKind kind, const std::string& name, bool overwrite,
               std::filesystem::path* written);

  // The `tintora render` command, quoted for a shell, that renders the
  // image being edited with the preset saved at `preset`.
  std::string RenderCommand(const std::filesystem::path& preset);

  // The images, settings and presets in the output folder, by name and kind
  // ("image" or "settings"), and the library's looks by name with their
  // descriptions.
  nlohmann::json Files();
  // Opens one of them: an image to edit instead, keeping the settings; or
  // settings or a preset to apply, an undoable step. Names not listed by
  // Files() are refused.
  Failure OpenFile(const std::string& name);
  // Works on the layer's colour channels instead ("" for R, G, B): the
  // image read again, the settings kept. Names not among State()'s layers
  // are refused.
  Failure SetLayer(const std::string& layer);
  // Applies a look of the library, an undoable step; names the library
  // does not hold are refused.
  Failure OpenLook(const std::string& name);
  // A small picture of the image with a look of the library, the user's
  // settings left as they are; its unadjusted pixels are the region
  // ThumbnailRegion() of the image.
  Failure LookThumbnail(const std::string& name, Picture* out);
  Region ThumbnailRegion() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ThumbnailRegionLocked();
  }
  // The longest side of a thumbnail, give or take a source pixel.
  static constexpr int32_t ThumbnailSide = 96;

 private:
  StudioSession(host::Instance& instance, host::ControlPanel& panel, host::ControlHost& control,
                const StudioOptions& options);

  // A rendered world of the current settings, kept until they change.
  struct Rendered {
    host::OwnedWorld world;
    uint64_t generation = 0;
    bool valid = false;
  };
  Failure RenderedLocked(bool fullSize, const EffectWorld** out);
  // `input` rendered with the current settings, or with the selected
  // channel's alone for RangeEffect (the user's settings are put back
  // after), and shown through `floatView`.
  Failure RenderInputLocked(PictureView view, const EffectWorld& input, const FloatView& floatView,
                            Rgba8Image* out);
  // `input` rendered with the current settings into `output`, of its size
  // and depth.
  Failure RenderWorldLocked(const EffectWorld& input, host::OwnedWorld* output);
  // `input`, a world of the image, graded as the colour options say into
  // `output`: converted into the working space and back, as `tintora
  // render` renders the file, when colour management converts.
  Failure RenderGradedLocked(const EffectWorld& input, host::OwnedWorld* output);
  // The spaces and conversions for the image read as `image`: the rule's
  // spaces with nothing converted when colour management is off.
  std::string PlanColourLocked(const host::ImageReadResult& image,
                               host::ColourConversion* conversion) const;
  // A world holding values of `space` as the page shows it: through the
  // display and view, the exposure applied first.
  Failure ShownLocked(const EffectWorld& world, const std::string& space,
                      const FloatView& floatView, Rgba8Image* out);
  nlohmann::json ColourLocked() const;
  // The colour options for the command shown, each one given or chosen.
  std::string ColourArgumentsLocked() const;
  enum class MouseEvent { Press, Move, Release };
  Failure ControlEvent(MouseEvent event, int32_t x, int32_t y, nlohmann::json* reply);
  nlohmann::json StateLocked();
  Region ThumbnailRegionLocked() const;
  // The layers of the image's channel names that hold R, G and B, "" for
  // the image's own.
  std::vector<std::string> LayersLocked() const;
  // The name the page offers for a render to file.
  std::string RenderNameLocked() const;
  // The command that renders the whole sequence with the preset at `preset`,
  // into a pattern of the plates' own kind beside it.
  std::string SequenceCommandLocked(const std::filesystem::path& preset) const;
  // Every keyframe time of every parameter, in order, each once.
  std::vector<int32_t> KeyTimesLocked() const;
  // Reads the image at `readPath` (known to the user as `shownPath`) and
  // its preview; a failure leaves the image before in place.
  std::string LoadImageLocked(const std::string& readPath, const std::filesystem::path& shownPath);
  // The sequence's frame at `time`, when it has one and another is shown.
  std::string LoadFrameLocked(int32_t time);
  // Refused unless parameter `index` exists and is not greyed; `title` is
  // its quoted name for messages.
  Failure EditableLocked(int32_t index, std::string* title);
  Failure EditLocked(int32_t index, int32_t value, const std::string& title);
  // The settings now, for the history.
  Failure CaptureLocked(host::InstanceSettings* out);
  // `before` becomes an undo step when the settings have changed since.
  void KeepStepLocked(const host::InstanceSettings& before);
  Failure TakeStep(bool back);
  Failure ApplyLocked(const host::InstanceSettings& settings, const std::string& what);
  // Loads settings or a preset from `path` as one undoable step; `*refused`
  // is what the loader said of a file it did not take, `*notes` what it
  // said of one it took.
  Failure LoadSettingsStepLocked(const std::string& path, std::string* refused,
                                 std::vector<std::string>* notes);

  std::mutex mutex_;
  host::Instance& instance_;
  host::ControlPanel& panel_;
  host::ControlHost& control_;
  StudioOptions options_;
  std::unique_ptr<OutputFolder> folder_;
  host::ImageFileInfo imageInfo_;
  std::filesystem::path imagePath_;  // absolute, as the user named it
  host::OwnedWorld fullInput_;
  host::OwnedWorld previewInput_;
  Rendered preview_;
  Rendered full_;
  // The last region asked for, cropped: moving a slider asks for the same
  // one again and again.
  std::optional<Region> croppedRegion_;
  host::OwnedWorld croppedInput_;
  uint64_t generation_ = 1;
  // The last 200 steps, within 64 MiB.
  SettingsHistory history_{200, size_t{64} << 20};
  // The settings when the current drag on the control began.
  std::optional<host::InstanceSettings> beforeGesture_;
  std::vector<std::string> lookNotes_;
  // The settings when the range being dragged along by SetRange was taken.
  std::optional<host::InstanceSettings> beforeRangeMove_;
  // The time of the sequence's frame shown; none before the first is read.
  std::optional<int32_t> frameShown_;
  // The colour options as asked for, with the page's working space; the
  // image's spaces and conversions; the display and view shown through and
  // the conversions to them, kept by space and exposure.
  host::ColourRequest colour_;
  bool colourManaged_ = false;
  host::ColourConversion conversion_;
  std::string display_;
  std::string view_;
  std::map<std::pair<std::string, double>, std::shared_ptr<const host::ColourProcessor>> shown_;
  // The file the image was read from, read again when the colour changes.
  std::string readPath_;
  // How the image is seen (studio/orientation.h): the pictures, regions and
  // points the page names are as seen, turned here.
  int32_t orientation_ = 1;
};

}  // namespace tintora::studio
