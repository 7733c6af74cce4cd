// A LUT made in a grading space, written so that it takes the values of the
// space a file holds: the library writes the conversion into the grading
// space as its own operators (exact, not sampled) before the LUT, and the
// conversion out of it after. That first conversion is the LUT's shaper: it
// brings scene-linear values far above 1 into the 0..1 cube the LUT covers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tintora::host {

struct ConvertedLut {
  std::string input;    // the space the LUT's reader gives it
  std::string working;  // the space the grid was sampled in
  std::string output;   // the space it gives back
  int32_t size = 0;
  // size^3 points of red, green, blue, red index fastest: point
  // r + N*g + N*N*b holds the result for (r, g, b) / (N - 1).
  const float* rgb = nullptr;
  std::string id;
  std::vector<std::string> descriptions;
};

}  // namespace tintora::host
