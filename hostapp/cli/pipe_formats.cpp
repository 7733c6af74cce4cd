/*
 * Holds the table of raw pixel formats and derives names, depths and byte counts from it, and
 * parses the frame size.
 */
#include "pipe_formats.h"

#include <charconv>

namespace tintora::cli {

const std::vector<PipeFormat>& PipeFormats() {
  // Built once and kept until the program ends, so the pointers FindPipeFormat hands out stay
  // valid.
  static const std::vector<PipeFormat> formats = {
      {"rgb24", 3, PipeSamples::UInt8, false},    {"rgba", 4, PipeSamples::UInt8, false},
      {"rgb48le", 3, PipeSamples::UInt16, false}, {"rgba64le", 4, PipeSamples::UInt16, false},
      {"gbrpf32le", 3, PipeSamples::Float, true}, {"gbrapf32le", 4, PipeSamples::Float, true},
  };
  return formats;
}

const PipeFormat* FindPipeFormat(const std::string& name) {
  for (const PipeFormat& format : PipeFormats()) {
    if (name == format.name) return &format;
  }
  return nullptr;
}

std::string PipeFormatNames() {
  std::string names;
  for (const PipeFormat& format : PipeFormats()) {
    names += (names.empty() ? "" : ", ") + std::string(format.name);
  }
  return names;
}

int32_t DepthOf(PipeSamples samples) {
  return samples == PipeSamples::UInt8 ? 8 : samples == PipeSamples::UInt16 ? 16 : 32;
}

int32_t SampleBytesOf(PipeSamples samples) {
  return DepthOf(samples) / 8;
}

std::string ParseFrameSize(const std::string& text, FrameSize* size) {
  const std::string problem = "--size " + text + ": expected WIDTHxHEIGHT, each from 1 (1920x1080)";
  const size_t x = text.find('x');
  if (x == std::string::npos) return problem;
  const auto whole = [](const char* begin, const char* end, int32_t* value) {
    // from_chars takes no leading space or plus sign and reports a number too large for 32 bits as
    // an error. Requiring it to stop at the end refuses 1080p, and also 1920x1080x2, because the
    // text is split at the first x. An empty side fails as well.
    const auto [stop, error] = std::from_chars(begin, end, *value);
    return error == std::errc() && stop == end && *value >= 1;
  };
  const char* begin = text.data();
  // On failure the size may be partly filled, so it is to be used only when the returned text is
  // empty.
  if (!whole(begin, begin + x, &size->width) ||
      !whole(begin + x + 1, begin + text.size(), &size->height)) {
    return problem;
  }
  return "";
}

int64_t PixelBytesOf(const PipeFormat& format) {
  return int64_t{format.channels} * SampleBytesOf(format.samples);
}

int64_t FrameBytesOf(const PipeFormat& format, FrameSize size) {
  // Widened before multiplying, so the product is formed in 64 bits: 1920x1080 rgba gives 8294400
  // bytes.
  return int64_t{size.width} * size.height * PixelBytesOf(format);
}

}  // namespace tintora::cli
