// One image file through the effect into another file.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/frame_render.h"
#include "runtime/image_io.h"
#include "runtime/instance.h"

namespace tintora::cli {

struct FileRenderOptions {
  int32_t depth = 0;     // processing bits per channel; 0 follows the input file
  int32_t outDepth = 0;  // bits per channel written; 0 keeps the input file's kind
  host::RenderPath path = host::RenderPath::Smart;
  bool force = false;  // allows writing over the input
  int32_t time = 0;
  int64_t maxPixels = host::DefaultMaxImagePixels;  // larger inputs are refused
};

// True when both names lead to one file (an output that does not exist yet
// is compared by where it would be).
bool SameFile(const std::string& a, const std::string& b);

// Reads `input`, renders it at options.time and writes `output` (through a
// temporary name). Returns an empty text on success, else one line naming
// the file at fault.
std::string RenderImageFile(host::Instance& instance, const std::string& input,
                            const std::string& output, const FileRenderOptions& options);

}  // namespace tintora::cli
