// One colour configuration, opened once and shared: the spaces, roles,
// displays and views it names, and the names given by a user resolved to its
// spaces with an error that lists what it has.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tintora::host {

class ColourProcessor;
struct ConvertedLut;

// The configuration a run uses: `given` (--ocio, config=) when not empty,
// else the OCIO environment variable when set, else `shipped`, the one
// installed with Tintora.
std::string ChooseColourConfigPath(const std::string& given, const std::string& shipped);

class ColourConfig {
 public:
  struct Opened {
    std::shared_ptr<const ColourConfig> config;
    std::string error;  // one line naming the file and the problem
  };
  static Opened Open(const std::string& path);

  const std::string& Path() const { return path_; }

  // Every colour space, scene- and display-referred, in the config's order.
  std::vector<std::string> Spaces() const;
  // Each role with the space it stands for.
  std::vector<std::pair<std::string, std::string>> Roles() const;
  std::vector<std::string> Displays() const;
  std::vector<std::string> Views(const std::string& display) const;
  // The display a viewer starts on, and the view it starts that display on.
  std::string DefaultDisplay() const;
  std::string DefaultView(const std::string& display) const;
  // Empty when the config has that display and view, else an error naming
  // them and listing what it has.
  std::string CheckDisplayView(const std::string& display, const std::string& view) const;

  // The space `name` stands for (a space, an alias or a role), by its own
  // name; empty when the config has none of that name.
  std::string SpaceNamed(const std::string& name) const;
  // SpaceNamed, or an error naming `name` and listing the config's spaces.
  std::string Resolve(const std::string& name, std::string* space) const;
  // The space a role stands for; empty when the config lacks the role.
  std::string RoleSpace(const std::string& role) const;

  // Display-referred: a space of the display reference, or one encoded for
  // a display (sdr-video, hdr-video), such as sRGB images.
  bool IsDisplayReferred(const std::string& space) const;
  // Values that are not colour: nothing converts to or from them.
  bool IsData(const std::string& space) const;
  // Its values lie in 0..1, as a LUT's cube does: display-referred or a log
  // encoding.
  bool HoldsUnitRange(const std::string& space) const;

  // The conversion from one space to another, or an error naming both.
  std::string Processor(const std::string& from, const std::string& to,
                        std::shared_ptr<const ColourProcessor>* processor) const;

  // The conversion that shows `space`'s values on `display` through `view`,
  // the values multiplied by 2^exposureStops first in the scene_linear role,
  // as viewers set exposure. A display-referred space (sRGB images) is
  // already viewed: it goes to the view's display space as it is, without
  // the view's tone curve, so that it looks as it does anywhere else. A view
  // of data (Raw) shows the values as they are, exposure aside.
  std::string DisplayProcessor(const std::string& space, const std::string& display,
                               const std::string& view, double exposureStops,
                               std::shared_ptr<const ColourProcessor>* processor) const;

  // A 3D LUT sampled over the 0..1 cube of `working`, as one CLF process
  // list that takes `input` values: the conversion into `working` first, the
  // LUT, the conversion to `output` last (colour_clf.h). Empty on success,
  // else an error naming the spaces.
  std::string ConvertedLutClf(const ConvertedLut& lut, std::string* text) const;

 private:
  struct Impl;
  ColourConfig(std::string path, std::shared_ptr<const Impl> impl)
      : path_(std::move(path)), impl_(std::move(impl)) {}

  std::string path_;
  std::shared_ptr<const Impl> impl_;
};

}  // namespace tintora::host
