// What `tintora render` writes into every file it makes, so that a file
// tells what made it: Software names the program's release, ImageHistory
// gains a line for the render (the input's lines kept), and tintora:look
// names the look with a hash of the settings, which --update compares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/instance.h"
#include "runtime/images/image_file.h"

namespace tintora::cli {

struct RenderStamp {
  std::string settings;  // the settings' hash, 16 hex digits
  std::string look;      // tintora:look: "teal-orange; settings 0123456789abcdef"
  std::string history;   // the line added to ImageHistory
};

// The stable hash of what the render does: the "Channel Range" value and
// the colourise parameters, keyframes and time scale included (the popup
// and the Master sliders only show parts of the range, so they are left
// out), and the moment a still is rendered at (--time), when not 0.
std::string SettingsHash(host::Instance& instance, int32_t time);

// `look` is the --preset given (a name or a file), empty for none;
// `options` the command's settings options as given.
RenderStamp MakeRenderStamp(host::Instance& instance, const std::string& look, int32_t time,
                            const std::vector<std::string>& options);

// Sets the stamp on every subimage and level of `file`.
void StampImage(host::ImageFile& file, const RenderStamp& stamp);

// The settings hash an earlier render stamped on the file at `path`, read
// from its header: tintora:look, or where the format keeps only the history
// (JPEG) its last tintora line. Empty when there is none, or no file.
std::string StampedSettings(const std::string& path);

}  // namespace tintora::cli
