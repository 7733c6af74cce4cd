#include "render_files.h"

#include <filesystem>
#include <system_error>

#include "runtime/image_io.h"
#include "runtime/world.h"

namespace tintora::cli {

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  if (std::filesystem::equivalent(a, b, error)) return true;
  const auto canonicalA = std::filesystem::weakly_canonical(a, error);
  if (error) return false;
  const auto canonicalB = std::filesystem::weakly_canonical(b, error);
  return !error && canonicalA == canonicalB;
}

std::string RenderImageFile(host::Instance& instance, const std::string& input,
                            const std::string& output, const FileRenderOptions& options) {
  if (!options.force && SameFile(input, output)) {
    return "will not write " + output + " over its input (use --force to allow it)";
  }
  host::ReadImageOptions readOptions;
  readOptions.depth = options.depth;
  readOptions.maxPixels = options.maxPixels;
  host::ImageReadResult read = host::ReadImage(input, readOptions);
  if (!read.error.empty()) return read.error;

  const EffectWorld& source = *read.world.record();
  host::OwnedWorld result;
  if (int32_t error =
          host::OwnedWorld::Make(source.width, source.height, source.pixelFormat, result)) {
    return "cannot render " + input + ": no world for its pixels (error " + std::to_string(error) +
           ")";
  }

  host::FrameRender frame;
  frame.input = &source;
  frame.output = result.record();
  frame.time = options.time;
  frame.path = options.path;
  host::Outcome outcome = host::RenderFrameAt(instance, frame);
  if (outcome.error != 0) {
    return "cannot render " + input + ": the effect failed with error " +
           std::to_string(outcome.error) + (outcome.ShowsMessage() ? ": " + outcome.message : "");
  }

  host::WriteImageOptions writeOptions;
  writeOptions.depth = options.outDepth;
  writeOptions.source = &read.info;
  writeOptions.force = options.force;
  return host::WriteImage(*result.record(), output, writeOptions);
}

}  // namespace tintora::cli
