// The raw frames `tintora pipe` carries, under ffmpeg's names for its pixel
// formats, and the size of one frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tintora::cli {

enum class PipeSamples { UInt8, UInt16, Float };

struct PipeFormat {
  const char* name;  // as ffmpeg's -pix_fmt names it
  int32_t channels;  // 3, or 4 with alpha last
  PipeSamples samples;
  // One plane per channel in the order G, B, R (A), as ffmpeg's gbrp
  // formats hold them; else the channels of each pixel side by side, R, G, B (A).
  bool planar;
};

// The formats taken, in the order the help lists them.
const std::vector<PipeFormat>& PipeFormats();
// Null for a name that is not one of them.
const PipeFormat* FindPipeFormat(const std::string& name);
// "rgb24, rgba, ...": the names, for messages and help.
std::string PipeFormatNames();

// Bits per channel the frames render at unless told: their own.
int32_t DepthOf(PipeSamples samples);
int32_t SampleBytesOf(PipeSamples samples);

struct FrameSize {
  int32_t width = 0;
  int32_t height = 0;
};

// "WxH", each a whole number from 1; empty on success, else what is wrong.
std::string ParseFrameSize(const std::string& text, FrameSize* size);

// Bytes of one pixel and of one frame; a frame's bytes fit 64 bits for every
// size ParseFrameSize gives (31 + 31 + 4 bits at most).
int64_t PixelBytesOf(const PipeFormat& format);
int64_t FrameBytesOf(const PipeFormat& format, FrameSize size);

}  // namespace tintora::cli
