// A 3D LUT of the effect: every point of an N x N x N grid over the colour
// cube 0..1 rendered through the plug-in, and written in the text formats
// colour tools read (.cube, .spi3d, .clf). Each value in the file is what the
// plug-in's kernels made for that grid colour; between grid points a reader
// interpolates (tetrahedral interpolation follows the effect best).
//
// The float kernels and the 8- and 16-bit ones differ (the float ones do not
// clamp, and carry saturation beyond the cube), so a LUT matches the depth it
// was sampled at. At 8 and 16 bits every grid point is a code value of a file
// of that depth, taken to the kernels as the program takes such a file, so
// the LUT gives what `tintora render` gives such a file at every grid colour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/effect_interface.h"
#include "runtime/core/instance.h"
#include "runtime/core/world.h"

namespace tintora::host {

enum class LutFormat { Cube, Spi3d, Clf };

constexpr int32_t MinLutSize = 2;
constexpr int32_t MaxLutSize = 129;
constexpr int32_t DefaultLutSize = 65;  // at float depth
// At 8 and 16 bits: steps of 5 codes of 255 (of 1285 of 65535).
constexpr int32_t DefaultIntegerLutSize = 52;
constexpr int32_t DefaultLutDepth = 32;

// The size a LUT sampled at `depth` bits has unless one is asked for.
int32_t DefaultLutSizeFor(int32_t depth);

// The sizes a LUT can have at 8 or 16 bits: those whose grid steps divide
// the codes 0..255 (0..65535) evenly. Empty for other depths, where any size
// MinLutSize..MaxLutSize will do.
std::vector<int32_t> IntegerLutSizes();

// Empty when a LUT of `size` points can be sampled at `depth` bits, else why
// not, naming the valid sizes nearest to it.
std::string LutSizeProblem(int32_t size, int32_t depth);

struct LutSampling {
  int32_t size = DefaultLutSize;
  int32_t depth = DefaultLutDepth;  // 8, 16 or 32 (float)
  bool clamp = false;               // float results held to 0..1
  int32_t time = 0;                 // keyframe units
};

struct RgbValue {
  float red, green, blue;
};

// The effect's output for every grid colour, red index fastest: point
// r + N*g + N*N*b holds the output for (r, g, b) / (N - 1).
// At 8 and 16 bits a value is the rendered file code plus a quarter code,
// over the full scale: readers that truncate to whole codes (ffmpeg) and
// readers that round both land on the rendered code at every grid colour,
// through the float rounding of their interpolation. The top code is written
// a quarter code above 1 for the same reason.
struct LutGrid {
  int32_t size = 0;
  int32_t depth = DefaultLutDepth;
  bool clamped = false;
  std::vector<RgbValue> values;
};

// Grid index i of `size` points as a colour value, exactly 0 and 1 at the
// ends.
float GridCoordinate(int32_t index, int32_t size);

// A world of `depth` bits holding every grid colour once, alpha opaque: N*N
// pixels a row (r fastest, then g), one row per blue index. 0 or the world's
// error.
int32_t MakeGridWorld(int32_t size, int32_t depth, OwnedWorld& world);

// Renders the grid through the instance. Empty on success, else why not.
std::string SampleLut(Instance& instance, const LutSampling& sampling, LutGrid* grid);
// At float depth, unclamped.
std::string SampleLut(Instance& instance, int32_t size, int32_t time, LutGrid* grid);

// What the grid was sampled at and what it gives, as the .cube file's
// comment and the CLF file's second Description say.
std::string SamplingText(const LutGrid& grid);

// The id a CLF file of the grid carries: the same values give the same id,
// different looks different ids, without a clock or a random source.
std::string ClfId(const LutGrid& grid);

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
