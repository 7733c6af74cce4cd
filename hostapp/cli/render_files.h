// One image file through the effect into another file: every subimage that
// has the colour channels is rendered, everything else is written back as it
// was read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/colour/colour_config.h"
#include "runtime/colour/colour_spaces.h"
#include "runtime/core/alpha_mode.h"
#include "runtime/core/frame_render.h"
#include "runtime/core/instance.h"
#include "runtime/images/image_file.h"

namespace tintora::cli {

// Which subimages are rendered.
constexpr int32_t AllSubimages = -1;

struct FileRenderOptions {
  int32_t depth = 0;     // processing bits per channel; 0 follows the input file
  int32_t outDepth = 0;  // bits per colour channel written; 0 keeps the input file's type
  host::RenderPath path = host::RenderPath::Smart;
  bool clamp = false;  // float results held to 0..1 after the effect
  bool force = false;  // allows writing over the input
  int32_t time = 0;
  // Each layer's colour channels LAYER.R, LAYER.G, LAYER.B are graded with
  // the same settings; none: R, G and B.
  std::vector<std::string> layers;
  host::AlphaMode alpha = host::AlphaMode::Auto;
  std::string alphaGivenBy;         // for the note: "--alpha", the preset's name; empty for auto
  int32_t subimage = AllSubimages;  // or the one subimage to render
  host::ImageReadLimits limits;
  host::ImageEncoding encoding;
  // The spaces are named in this config; without one nothing converts.
  std::shared_ptr<const host::ColourConfig> colourConfig;
  host::ColourRequest colour;
};

// True when both names lead to one file (an output that does not exist yet
// is compared by where it would be).
bool SameFile(const std::string& a, const std::string& b);

struct FileRenderResult {
  std::string error;               // empty on success, else one line naming the file at fault
  std::vector<std::string> notes;  // what the output did not keep, or how it changed shape
};

// The three steps of one file, so that a sequence can read later frames and
// write earlier ones while it renders. `input` and `output` name the files in
// messages and decide what the output format can hold.
struct FileRead {
  host::ImageFile file;
  std::string error;  // empty on success
};
FileRead ReadFrameFile(const std::string& input, const std::string& output,
                       const FileRenderOptions& options);
// Renders every subimage that has the colour channels, in place.
FileRenderResult RenderFrameFile(host::Instance& instance, const std::string& input,
                                 const std::string& output, const FileRenderOptions& options,
                                 host::ImageFile& file);
FileRenderResult WriteFrameFile(const host::ImageFile& file, const std::string& output,
                                const FileRenderOptions& options);

// Reads `input`, renders it at options.time and writes `output`.
FileRenderResult RenderImageFile(host::Instance& instance, const std::string& input,
                                 const std::string& output, const FileRenderOptions& options);

}  // namespace tintora::cli
