/*
 * Maps alpha modes to words and back. Parsing compares with AlphaModeName's own output, so both
 * directions share one spelling; case matters, and a refused word leaves the caller's mode
 * unchanged.
 */
#include "runtime/core/alpha_mode.h"

namespace tintora::host {

bool ParseAlphaMode(std::string_view text, AlphaMode* mode) {
  for (AlphaMode known : {AlphaMode::Auto, AlphaMode::Premultiplied, AlphaMode::Straight}) {
    if (text == AlphaModeName(known)) {
      *mode = known;
      return true;
    }
  }
  return false;
}

const char* AlphaModeName(AlphaMode mode) {
  switch (mode) {
    case AlphaMode::Premultiplied:
      return "premultiplied";
    case AlphaMode::Straight:
      return "straight";
    default:
      return "auto";
  }
}

}  // namespace tintora::host
