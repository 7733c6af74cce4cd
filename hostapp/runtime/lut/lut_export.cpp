/*
 * Renders a grid of colours through the effect and turns the results into the text of a LUT file.
 * SampleLut checks the size, fills an input world, renders it in one frame and flattens the output
 * into a LutGrid, red fastest. LutText then hands that grid to the writer of the chosen format,
 * and WriteLut puts the finished text on disk. Integer depths work in whole file codes all the
 * way, float depth in plain 0..1 coordinates.
 */
#include "runtime/lut/lut_export.h"

#include <charconv>
#include <cstdio>
#include <system_error>
#include <type_traits>

#include "runtime/core/clamp_world.h"
#include "runtime/core/frame_render.h"
#include "runtime/core/image_io_samples.h"
#include "runtime/core/safe_write.h"
#include "runtime/lut/xml_text.h"

namespace tintora::host {

namespace {

bool ValidDepth(int32_t depth) {
  return depth == 8 || depth == 16 || depth == 32;
}

bool IntegerDepth(int32_t depth) {
  return depth == 8 || depth == 16;
}

// The codes of a file of that depth: the grid steps through them.
uint32_t CodeMax(int32_t depth) {
  // Any depth but 8 gives the 16-bit range, so callers rule out float depth first.
  return depth == 8 ? 255 : 65535;
}

// The range test comes first, since a size of 1 would divide by zero below. At 8 bits 52 passes,
// as 255 % 51 is 0, while 65 fails, as 255 % 64 is 63.
bool ValidSize(int32_t size, int32_t depth) {
  if (size < MinLutSize || size > MaxLutSize || !ValidDepth(depth)) return false;
  return !IntegerDepth(depth) || CodeMax(depth) % uint32_t(size - 1) == 0;
}

// Grid index i of an integer-depth grid as the file code there.
uint32_t GridCode(int32_t index, int32_t size, int32_t depth) {
  // The division is exact only for a size ValidSize accepts. For 52 points the step is 5 at 8
  // bits, so index 51 lands on 255; at 16 bits it is 1285, and index 51 lands on 65535.
  return uint32_t(index) * (CodeMax(depth) / uint32_t(size - 1));
}

// A file code as the kernels' value, and back, as the program converts
// files of that depth.
uint32_t HostFromCode(uint32_t code, int32_t depth) {
  return depth == 8 ? Host8FromFile8(uint8_t(code)) : Host16FromFile16(uint16_t(code));
}
uint32_t CodeFromHost(uint32_t value, int32_t depth) {
  return depth == 8 ? File8FromHost8(uint8_t(value)) : File16FromHost16(uint16_t(value));
}

// See LutGrid: a quarter code keeps truncating and rounding readers on the
// code.
float CodeAsValue(uint32_t code, int32_t depth) {
  // Code 128 at 8 bits becomes 128.25 / 255. Scaled back by 255 it is about 128.25, which
  // truncates and rounds to 128, where a bare 128 / 255 might come back a hair under 128 and
  // truncate to 127. The sum stays in double so that it is rounded to float just once.
  return float((double(code) + 0.25) / double(CodeMax(depth)));
}

// Alpha comes first in the pixel and is full at every depth: 1.0, 255 or Host16Max. The 16-bit
// kernels' full scale is not the file's 65535, which is why codes pass through HostFromCode.
template <class Pixel>
Pixel GridPixel(int32_t r, int32_t g, int32_t b, int32_t size, int32_t depth) {
  if constexpr (std::is_same_v<Pixel, PixelFloat>) {
    return PixelFloat{1.0f, GridCoordinate(r, size), GridCoordinate(g, size),
                      GridCoordinate(b, size)};
  } else {
    using Channel = decltype(Pixel::red);
    const auto at = [&](int32_t index) {
      return Channel(HostFromCode(GridCode(index, size, depth), depth));
    };
    return Pixel{Channel(depth == 8 ? 255 : Host16Max), at(r), at(g), at(b)};
  }
}

// Row b holds one blue index, and the column is r + size * g: with 52 points, r = 3 and g = 2 sit
// in column 107 of 2704. ReadGrid depends on this layout.
template <class Pixel>
void FillGrid(OwnedWorld& world, int32_t size, int32_t depth) {
  for (int32_t b = 0; b < size; ++b) {
    Pixel* row = world.Row<Pixel>(b);
    for (int32_t g = 0; g < size; ++g) {
      for (int32_t r = 0; r < size; ++r) row[r + size * g] = GridPixel<Pixel>(r, g, b, size, depth);
    }
  }
}

// Rows in order, then columns in order, give red fastest, then green, then blue, as LutGrid
// promises. Values are appended, so the caller empties the vector first; alpha is dropped.
template <class Pixel>
void ReadGrid(OwnedWorld& world, int32_t size, int32_t depth, std::vector<RgbValue>& values) {
  for (int32_t b = 0; b < size; ++b) {
    const Pixel* row = world.Row<Pixel>(b);
    for (int32_t i = 0; i < size * size; ++i) {
      if constexpr (std::is_same_v<Pixel, PixelFloat>) {
        values.push_back({row[i].red, row[i].green, row[i].blue});
      } else {
        values.push_back({CodeAsValue(CodeFromHost(row[i].red, depth), depth),
                          CodeAsValue(CodeFromHost(row[i].green, depth), depth),
                          CodeAsValue(CodeFromHost(row[i].blue, depth), depth)});
      }
    }
  }
}

std::string SizeList(const std::vector<int32_t>& sizes) {
  std::string text;
  for (const int32_t size : sizes) text += (text.empty() ? "" : ", ") + std::to_string(size);
  return text;
}

// The shortest text that reads back as the same float, so the file holds
// exactly what the plug-in rendered.
void AppendValue(std::string& text, float value) {
  // Room enough for any float in its shortest form. to_chars also ignores the locale, so the
  // decimal mark is always a point.
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
  text.append(buffer, error == std::errc() ? end : buffer);
}

void AppendRgb(std::string& text, const RgbValue& value) {
  AppendValue(text, value.red);
  text += ' ';
  AppendValue(text, value.green);
  text += ' ';
  AppendValue(text, value.blue);
  text += '\n';
}

// With 2 points a side, (1, 0, 1) is value 1 + 2 * (0 + 2 * 1) = 5.
const RgbValue& At(const LutGrid& grid, int32_t r, int32_t g, int32_t b) {
  const size_t n = size_t(grid.size);
  return grid.values[size_t(r) + n * (size_t(g) + n * size_t(b))];
}

// The grid's own order, red fastest, is the one a .cube file wants, so the values go out as they
// are stored.
std::string CubeText(const LutGrid& grid) {
  std::string text = "# Made by tintora: " + SamplingText(grid) + "\n";
  if (IntegerDepth(grid.depth)) {
    text += "# Each value is the rendered code plus a quarter code, over " +
            std::to_string(CodeMax(grid.depth)) +
            ", so that readers that truncate and readers that round both give the code\n";
  }
  text += "LUT_3D_SIZE " + std::to_string(grid.size) + "\n";
  // The domain describes the input colours, so it stays 0..1 even where an integer depth's top
  // value is 255.25 / 255, just above 1.
  text += "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\n";
  for (const RgbValue& value : grid.values) AppendRgb(text, value);
  return text;
}

// Calls `point(r, g, b)` for every grid point, blue index fastest: the order
// colour tools bake in, and the only one a CLF array may have.
template <class Point>
void ForEachBlueFastest(const LutGrid& grid, Point point) {
  for (int32_t r = 0; r < grid.size; ++r) {
    for (int32_t g = 0; g < grid.size; ++g) {
      for (int32_t b = 0; b < grid.size; ++b) point(r, g, b);
    }
  }
}

// Each line names its grid point, so the order is free.
std::string Spi3dText(const LutGrid& grid) {
  const std::string n = std::to_string(grid.size);
  std::string text = "SPILUT 1.0\n3 3\n" + n + " " + n + " " + n + "\n";
  ForEachBlueFastest(grid, [&](int32_t r, int32_t g, int32_t b) {
    text += std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " ";
    AppendRgb(text, At(grid, r, g, b));
  });
  return text;
}

// FNV-1a: the same values give the same id, different looks different ids,
// without a clock or a random source in the file.
uint64_t TextHash(std::string_view text) {
  uint64_t hash = 14695981039346656037u;
  // Without the cast a char above 127 could be sign-extended and change the hash on platforms
  // where char is signed.
  for (const char c : text) hash = (hash ^ uint8_t(c)) * 1099511628211u;
  return hash;
}

std::string ClfValues(const LutGrid& grid) {
  std::string values;
  ForEachBlueFastest(
      grid, [&](int32_t r, int32_t g, int32_t b) { AppendRgb(values, At(grid, r, g, b)); });
  return values;
}

// The id covers the text of the values alone: description, depth and clamping do not enter it. Any
// change to how AppendRgb writes a number changes every id.
std::string IdOf(const std::string& values) {
  char id[32];
  std::snprintf(id, sizeof(id), "tintora-%016llx",
                static_cast<unsigned long long>(TextHash(values)));
  return id;
}

std::string ClfText(const LutGrid& grid, std::string_view description) {
  // Built once and used for both the id and the array, so the id always matches the numbers in the
  // file.
  const std::string values = ClfValues(grid);
  const std::string id = IdOf(values);
  const std::string n = std::to_string(grid.size);
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  text += "<ProcessList xmlns=\"urn:AMPAS:CLF:v3.0\" compCLFversion=\"3\" id=\"";
  text += id;
  text += "\">\n  <Description>" + XmlEscaped(description) + "</Description>\n";
  // The float LUT's file stays as it has always been.
  if (grid.depth != DefaultLutDepth || grid.clamped) {
    text += "  <Description>" + XmlEscaped(SamplingText(grid)) + "</Description>\n";
  }
  text += "  <LUT3D inBitDepth=\"32f\" outBitDepth=\"32f\" interpolation=\"tetrahedral\">\n";
  text += "    <Array dim=\"" + n + " " + n + " " + n + " 3\">\n";
  text += values;
  text += "    </Array>\n  </LUT3D>\n</ProcessList>\n";
  return text;
}

}  // namespace

int32_t DefaultLutSizeFor(int32_t depth) {
  return IntegerDepth(depth) ? DefaultIntegerLutSize : DefaultLutSize;
}

// Testing 8 bits is enough for 16 as well: 65535 is 255 * 257, and its divisors up to 128 are just
// those of 255. The sizes are 2, 4, 6, 16, 18, 52 and 86.
std::vector<int32_t> IntegerLutSizes() {
  std::vector<int32_t> sizes;
  for (int32_t size = MinLutSize; size <= MaxLutSize; ++size) {
    if (ValidSize(size, 8)) sizes.push_back(size);
  }
  return sizes;
}

// Depth is judged before size, and the range before the even steps, so the message names the first
// rule broken and the last part can count on an integer depth.
std::string LutSizeProblem(int32_t size, int32_t depth) {
  const std::string asked = "a LUT of size " + std::to_string(size);
  if (!ValidDepth(depth)) {
    return "a LUT at " + std::to_string(depth) + " bits: expected 8, 16 or 32";
  }
  if (size < MinLutSize || size > MaxLutSize) {
    return asked + ": expected " + std::to_string(MinLutSize) + ".." + std::to_string(MaxLutSize);
  }
  if (ValidSize(size, depth)) return "";
  const std::vector<int32_t> sizes = IntegerLutSizes();
  // The valid sizes on either side of the one asked for: 33 gives 18 and 52. The list is
  // ascending, so the first larger size ends the search.
  std::vector<int32_t> near;
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (sizes[i] > size) {
      if (i > 0) near.push_back(sizes[i - 1]);
      near.push_back(sizes[i]);
      break;
    }
  }
  // Above 86 no larger size is valid, so 100 is offered 86 alone.
  if (near.empty()) near.push_back(sizes.back());
  const std::string bits = std::to_string(depth);
  const std::string codes = std::to_string(CodeMax(depth));
  return asked + " at " + bits + " bits: its points must step evenly through the " + bits +
         "-bit codes 0.." + codes + ", so size - 1 must divide " + codes +
         "; the nearest sizes that do: " + SizeList(near) + " (all: " + SizeList(sizes) + ")";
}

// Needs at least 2 points, or it divides by zero. Index 32 of 65 is 32 / 64 = 0.5.
float GridCoordinate(int32_t index, int32_t size) {
  return float(double(index) / double(size - 1));
}

int32_t MakeGridWorld(int32_t size, int32_t depth, OwnedWorld& world) {
  if (!ValidSize(size, depth)) return ErrParameter;
  if (const int32_t error = OwnedWorld::Make(size * size, size, PixelFormatForBits(depth), world);
      error != 0) {
    return error;
  }
  // The pixel type must match the format the world was made with. The default can be float alone,
  // since ValidSize has refused other depths.
  switch (depth) {
    case 8:
      FillGrid<Pixel8>(world, size, depth);
      break;
    case 16:
      FillGrid<Pixel16>(world, size, depth);
      break;
    default:
      FillGrid<PixelFloat>(world, size, depth);
  }
  return 0;
}

// The grid is written only after the render succeeds, so a failure leaves the caller's grid as it
// was.
std::string SampleLut(Instance& instance, const LutSampling& sampling, LutGrid* grid) {
  const int32_t size = sampling.size;
  const int32_t depth = sampling.depth;
  if (std::string problem = LutSizeProblem(size, depth); !problem.empty()) return problem;
  OwnedWorld input, output;
  // The size and depth have passed the check above, so a failure here is reported as lack of
  // memory.
  if (MakeGridWorld(size, depth, input) != 0 ||
      OwnedWorld::Make(size * size, size, PixelFormatForBits(depth), output) != 0) {
    return "no memory for a LUT of size " + std::to_string(size);
  }
  FrameRender frame;
  frame.input = input.record();
  frame.output = output.record();
  frame.time = sampling.time;
  const Outcome outcome = RenderFrameAt(instance, frame);
  if (outcome.error != 0) {
    return "cannot sample the LUT: the effect failed with error " + std::to_string(outcome.error) +
           (outcome.ShowsMessage() ? ": " + outcome.message : "");
  }
  // Clamping applies to float alone, and the grid records whether it was done, not whether it was
  // asked for. It has to come before ReadGrid, which copies the output's values.
  const bool clamped = sampling.clamp && depth == 32;
  if (clamped) ClampFloatColours(*output.record());
  grid->size = size;
  grid->depth = depth;
  grid->clamped = clamped;
  // Lets a grid be used again, as ReadGrid appends.
  grid->values.clear();
  grid->values.reserve(size_t(size) * size_t(size) * size_t(size));
  switch (depth) {
    case 8:
      ReadGrid<Pixel8>(output, size, depth, grid->values);
      break;
    case 16:
      ReadGrid<Pixel16>(output, size, depth, grid->values);
      break;
    default:
      ReadGrid<PixelFloat>(output, size, depth, grid->values);
  }
  return "";
}

std::string SampleLut(Instance& instance, int32_t size, int32_t time, LutGrid* grid) {
  LutSampling sampling;
  sampling.size = size;
  sampling.time = time;
  return SampleLut(instance, sampling, grid);
}

// Formats the whole array again to hash it, so the result equals the id inside the file but costs
// as much as writing its values.
std::string ClfId(const LutGrid& grid) {
  return IdOf(ClfValues(grid));
}

// This text goes into the .cube comment and the CLF Description, so rewording it changes those
// files, though not the CLF id.
std::string SamplingText(const LutGrid& grid) {
  if (!IntegerDepth(grid.depth)) {
    return std::string("the effect sampled by the plug-in at float depth") +
           (grid.clamped ? ", clamped to 0..1" : "");
  }
  const std::string bits = std::to_string(grid.depth);
  return "the effect sampled by the plug-in at " + bits + " bits, on " + bits +
         "-bit codes: it gives what tintora render gives " + bits +
         "-bit files at every grid colour";
}

// The description reaches the CLF writer alone. Cube leaves the switch so that the function ends
// in a return whatever the value.
std::string LutText(const LutGrid& grid, LutFormat format, std::string_view description) {
  switch (format) {
    case LutFormat::Spi3d:
      return Spi3dText(grid);
    case LutFormat::Clf:
      return ClfText(grid, description);
    case LutFormat::Cube:
      break;
  }
  return CubeText(grid);
}

std::string WriteLut(const std::string& path, const LutGrid& grid, LutFormat format,
                     std::string_view description) {
  return WriteFileSafely(path, LutText(grid, format, description));
}

}  // namespace tintora::host
