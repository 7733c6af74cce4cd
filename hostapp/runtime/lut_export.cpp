/*
 * Samples an effect as a 3D LUT and writes it as text. SampleLut lays a grid of evenly spaced
 * colours out as an image, has the effect render it and collects the resulting pixels; LutText
 * formats them and WriteLut passes the text on to the file writer. The image and LutGrid share one
 * order, red fastest, then green, then blue, which the cube text keeps while the other two formats
 * walk the grid blue fastest.
 */
#include "runtime/lut_export.h"

#include <charconv>
#include <cstdio>
#include <system_error>

#include "runtime/frame_render.h"
#include "runtime/safe_write.h"
#include "runtime/xml_text.h"

namespace tintora::host {

namespace {

const uint32_t FloatFormat = PixelFormatForBits(32);

bool ValidSize(int32_t size) {
  return size >= MinLutSize && size <= MaxLutSize;
}

// The shortest text that reads back as the same float, so the file holds
// exactly what the plug-in rendered.
void AppendValue(std::string& text, float value) {
  char buffer[32];
  // Unlike printf, to_chars ignores the locale, so the decimal separator is a point everywhere.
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

// Red varies fastest in storage: at size 33 the point (1, 2, 3) is at 1 + 33 * (2 + 33 * 3) =
// 3334.
const RgbValue& At(const LutGrid& grid, int32_t r, int32_t g, int32_t b) {
  const size_t n = size_t(grid.size);
  return grid.values[size_t(r) + n * (size_t(g) + n * size_t(b))];
}

std::string CubeText(const LutGrid& grid) {
  std::string text = "# Made by tintora: the effect sampled by the plug-in at float depth\n";
  text += "LUT_3D_SIZE " + std::to_string(grid.size) + "\n";
  text += "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\n";
  // The format names no grid points, so order is all that places a value; it wants red fastest, as
  // values are stored.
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
  // The cast keeps a byte above 127 from being sign-extended where char is signed; the product
  // wraps modulo 2^64 by design of the hash.
  for (const char c : text) hash = (hash ^ uint8_t(c)) * 1099511628211u;
  return hash;
}

std::string ClfText(const LutGrid& grid, std::string_view description) {
  // Built before the header, because the id in the opening tag is a hash of this text. The
  // description does not enter the hash, so changing it alone keeps the id.
  std::string values;
  ForEachBlueFastest(
      grid, [&](int32_t r, int32_t g, int32_t b) { AppendRgb(values, At(grid, r, g, b)); });
  // Holds the 8-character prefix, 16 hex digits and the terminator, 25 bytes in all.
  char id[32];
  std::snprintf(id, sizeof(id), "tintora-%016llx",
                static_cast<unsigned long long>(TextHash(values)));
  const std::string n = std::to_string(grid.size);
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  text += "<ProcessList xmlns=\"urn:AMPAS:CLF:v3.0\" compCLFversion=\"3\" id=\"";
  text += id;
  // The description is free text; an unescaped & or < would break the document.
  text += "\">\n  <Description>" + XmlEscaped(description) + "</Description>\n";
  text += "  <LUT3D inBitDepth=\"32f\" outBitDepth=\"32f\" interpolation=\"tetrahedral\">\n";
  text += "    <Array dim=\"" + n + " " + n + " " + n + " 3\">\n";
  text += values;
  text += "    </Array>\n  </LUT3D>\n</ProcessList>\n";
  return text;
}

}  // namespace

// The size must be above 1, or this divides by zero. Index 0 gives 0 and the last index exactly 1;
// at size 33, index 16 gives 16 / 32 = 0.5.
float GridCoordinate(int32_t index, int32_t size) {
  return float(double(index) / double(size - 1));
}

// Lays the cube out flat: one row for each blue step, and within it one run of reds for each green
// step. At size 33 the image is 1089 x 33, and the point (1, 2, 3) sits in row 3 at column 1 + 33
// * 2 = 67.
int32_t MakeGridWorld(int32_t size, OwnedWorld& world) {
  if (!ValidSize(size)) return ErrParameter;
  if (const int32_t error = OwnedWorld::Make(size * size, size, FloatFormat, world); error != 0) {
    return error;
  }
  for (int32_t b = 0; b < size; ++b) {
    PixelFloat* row = world.Row<PixelFloat>(b);
    for (int32_t g = 0; g < size; ++g) {
      for (int32_t r = 0; r < size; ++r) {
        row[r + size * g] = PixelFloat{1.0f, GridCoordinate(r, size), GridCoordinate(g, size),
                                       GridCoordinate(b, size)};
      }
    }
  }
  return 0;
}

std::string SampleLut(Instance& instance, int32_t size, int32_t time, LutGrid* grid) {
  if (!ValidSize(size)) {
    return "a LUT of size " + std::to_string(size) + ": expected " + std::to_string(MinLutSize) +
           ".." + std::to_string(MaxLutSize);
  }
  // Both worlds live until the function returns, as the render works on their records and the
  // output is read afterwards.
  OwnedWorld input, output;
  if (MakeGridWorld(size, input) != 0 ||
      OwnedWorld::Make(size * size, size, FloatFormat, output) != 0) {
    return "no memory for a LUT of size " + std::to_string(size);
  }
  FrameRender frame;
  frame.input = input.record();
  frame.output = output.record();
  frame.time = time;
  const Outcome outcome = RenderFrameAt(instance, frame);
  if (outcome.error != 0) {
    return "cannot sample the LUT: the effect failed with error " + std::to_string(outcome.error) +
           (outcome.ShowsMessage() ? ": " + outcome.message : "");
  }
  // The caller's grid is first touched here, so a failure above leaves its old contents in place.
  grid->size = size;
  grid->values.clear();
  grid->values.reserve(size_t(size) * size_t(size) * size_t(size));
  for (int32_t b = 0; b < size; ++b) {
    const PixelFloat* row = output.Row<PixelFloat>(b);
    // Index i equals r + size * g, so appending row after row gives the order that At relies on.
    for (int32_t i = 0; i < size * size; ++i) {
      grid->values.push_back({row[i].red, row[i].green, row[i].blue});
    }
  }
  return "";
}

std::string LutText(const LutGrid& grid, LutFormat format, std::string_view description) {
  switch (format) {
    case LutFormat::Spi3d:
      return Spi3dText(grid);
    case LutFormat::Clf:
      return ClfText(grid, description);
    case LutFormat::Cube:
      // Leaves the switch for the return below, which also serves a format value outside the
      // enumeration.
      break;
  }
  return CubeText(grid);
}

std::string WriteLut(const std::string& path, const LutGrid& grid, LutFormat format,
                     std::string_view description) {
  // The whole text is made in memory before the writer is called, and the writer's error text is
  // returned as it is.
  return WriteFileSafely(path, LutText(grid, format, description));
}

}  // namespace tintora::host
