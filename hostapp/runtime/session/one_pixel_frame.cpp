/*
 * Allocates a 1 by 1 input and output world and puts their records into the frame; a failed
 * allocation returns before the frame is touched.
 */
#include "runtime/session/one_pixel_frame.h"

namespace tintora::host {

std::string MakeOnePixelFrame(int32_t bits, OnePixelFrame& made) {
  const uint32_t format = host::PixelFormatForBits(bits);
  if (host::OwnedWorld::Make(1, 1, format, made.input) != 0 ||
      host::OwnedWorld::Make(1, 1, format, made.output) != 0) {
    return "no memory for a one-pixel frame";
  }
  made.frame.input = made.input.record();
  made.frame.output = made.output.record();
  return {};
}

}  // namespace tintora::host
