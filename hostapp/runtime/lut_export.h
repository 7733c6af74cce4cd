// A 3D LUT of the effect: every point of an N x N x N grid over the colour
// cube 0..1 rendered through the plug-in at float depth, and written in the
// text formats colour tools read (.cube, .spi3d, .clf). Each value in the file is
// what the plug-in's kernels made for that grid colour; between grid points
// a reader interpolates (tetrahedral interpolation follows the effect best).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/effect_interface.h"
#include "runtime/instance.h"
#include "runtime/world.h"

namespace tintora::host {

enum class LutFormat { Cube, Spi3d, Clf };

constexpr int32_t MinLutSize = 2;
constexpr int32_t MaxLutSize = 129;
constexpr int32_t DefaultLutSize = 65;

struct RgbValue {
  float red, green, blue;
};

// The effect's output for every grid colour, red index fastest: point
// r + N*g + N*N*b holds the output for (r, g, b) / (N - 1).
struct LutGrid {
  int32_t size = 0;
  std::vector<RgbValue> values;
};

// Grid index i of `size` points as a colour value, exactly 0 and 1 at the
// ends.
float GridCoordinate(int32_t index, int32_t size);

// A float world holding every grid colour once, alpha 1: N*N pixels a row
// (r fastest, then g), one row per blue index. 0 or the world's error.
int32_t MakeGridWorld(int32_t size, OwnedWorld& world);

// Renders the grid through the instance at `time` (keyframe units). Empty on
// success, else why not.
std::string SampleLut(Instance& instance, int32_t size, int32_t time, LutGrid* grid);

// What made the LUT, for the formats that carry a description (the CLF
// file's Description); any text, escaped where the format needs it.
constexpr std::string_view DefaultLutDescription = "Tintora look";

// The file's text in the format.
std::string LutText(const LutGrid& grid, LutFormat format,
                    std::string_view description = DefaultLutDescription);

// Writes the grid as `path` with the safe writer; empty on success, else a
// line naming the file.
std::string WriteLut(const std::string& path, const LutGrid& grid, LutFormat format,
                     std::string_view description = DefaultLutDescription);

}  // namespace tintora::host
