// The LUT files hold exactly what the plug-in renders for each grid colour.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/core/frame_render.h"
#include "runtime/lut/lut_export.h"
#include "runtime/settings/settings_io.h"
#include "test_support/plugin_instance.h"
#include "test_support/run_program.h"

namespace {

using tintora::host::LutFormat;
using tintora::host::LutGrid;
using tintora::host::OwnedWorld;
using tintora::host::RgbValue;

// Samples LUTs from a live plug-in instance, writes them to files, parses the text back with small
// readers kept here and compares each value exactly with a second render of the same grid colours.
// InstanceWith applies the settings, SampleLut fills a LutGrid, WriteLut turns it into a file and
// Parse picks the reader for the format. Whatever order a format uses, its reader returns values
// red fastest, so index r + n * (g + n * b) means the same grid point there and in
// RenderGridColours. The other tests put a CLF file through OpenColorIO, compare clamped with
// unclamped samples, and try sizes that must be refused.
struct Setting {
  const char* key;
  int32_t value;
};

// An instance of the built plug-in with the settings applied.
class InstanceWith : public tintora::test::PluginInstance {
 public:
  // When Open makes no instance the settings are skipped and get() returns null, so a test must
  // assert on get() before using it. A setting that is refused fails the test under its key, and
  // the ones after it are still applied.
  explicit InstanceWith(const std::vector<Setting>& settings) {
    Open({});
    if (instance == nullptr) return;
    for (const Setting& s : settings) {
      EXPECT_EQ(tintora::host::SetField(*instance, s.key, s.value), "") << s.key;
    }
  }
  tintora::host::Instance* get() { return instance.get(); }
};

// The grid colours rendered again, in one row and in the reverse order, so
// the expectation does not lean on the grid world's layout.
std::vector<RgbValue> RenderGridColours(tintora::host::Instance& instance, int32_t size) {
  // One pixel for each grid point in a single row: 729 for size 9. The product is an int32_t,
  // which holds sizes up to 1290.
  const int32_t count = size * size * size;
  const uint32_t format = tintora::host::PixelFormatForBits(32);
  OwnedWorld input, output;
  EXPECT_EQ(OwnedWorld::Make(count, 1, format, input), 0);
  EXPECT_EQ(OwnedWorld::Make(count, 1, format, output), 0);
  // The index is read as three digits in base `size`. For size 9, i = 100 gives r = 100 % 9 = 1, g
  // = 11 % 9 = 2 and b = 100 / 81 = 1, each then divided by 8. Dividing by size - 1 puts the last
  // point at exactly 1, and needs a size of at least 2.
  for (int32_t i = 0; i < count; ++i) {
    const float r = float(i % size) / float(size - 1);
    const float g = float(i / size % size) / float(size - 1);
    const float b = float(i / (size * size)) / float(size - 1);
    input.Row<PixelFloat>(0)[count - 1 - i] = PixelFloat{1.0f, r, g, b};
  }
  tintora::host::FrameRender frame;
  // The frame refers to the two worlds through their records, so both must live until the render
  // returns.
  frame.input = input.record();
  frame.output = output.record();
  // An ASSERT cannot be used in a function that returns a value, so a failed render is recorded
  // here and the function still returns `count` values.
  EXPECT_EQ(tintora::host::RenderFrameAt(instance, frame).error, 0);
  std::vector<RgbValue> values(size_t(count), RgbValue{});
  for (int32_t i = 0; i < count; ++i) {
    // Undoes the mirrored position of the input, so values[i] is again the result for colour i,
    // red fastest.
    const PixelFloat& p = output.Row<PixelFloat>(0)[count - 1 - i];
    values[size_t(i)] = {p.red, p.green, p.blue};
  }
  return values;
}

// What a reader takes from the file: the size, the domain, the description
// and the values in .cube order (red fastest), every line checked for its
// shape.
struct ParsedLut {
  int32_t size = 0;
  // Kept as text rather than numbers, so the test also fixes how the file spells them. Both stay
  // empty when the file has no such line.
  std::string domainMin, domainMax;
  std::string description;  // as the file holds it, escapes and all
  std::vector<RgbValue> values;
  // Empty as long as the text had the expected shape. A later problem replaces an earlier one, and
  // the values mean something only when this is empty.
  std::string problem;
};

// Takes the keyword lines in any order and treats whatever is left as a line of values, appended
// in file order because .cube is already red fastest. The number of values is not held against the
// size here; the test does that when it compares with the render.
ParsedLut ParseCube(const std::string& text) {
  ParsedLut parsed;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "LUT_3D_SIZE") {
      words >> parsed.size;
    } else if (first == "DOMAIN_MIN") {
      // The keyword has 10 characters and one space follows, so 11 skips both: "DOMAIN_MIN 0 0 0"
      // leaves "0 0 0".
      parsed.domainMin = line.substr(11);
    } else if (first == "DOMAIN_MAX") {
      parsed.domainMax = line.substr(11);
    } else {
      RgbValue v{};
      // The first word has already left the stream, so red is converted from it and just green and
      // blue are read from the rest.
      v.red = std::strtof(first.c_str(), nullptr);
      std::string extra;
      // Exactly three numbers pass: "0.1 0.2" fails the first half of the test, and "0.1 0.2 0.3
      // 0.4" is caught by the read of an extra word.
      if (!(words >> v.green >> v.blue) || (words >> extra)) parsed.problem = "bad line: " + line;
      parsed.values.push_back(v);
    }
  }
  return parsed;
}

// Each line of this format carries its own grid indices, so values are placed by index and the
// order of the lines does not matter.
ParsedLut ParseSpi3d(const std::string& text) {
  ParsedLut parsed;
  std::istringstream lines(text);
  std::string magic, version;
  int32_t in = 0, out = 0, n1 = 0, n2 = 0, n3 = 0;
  lines >> magic >> version >> in >> out >> n1 >> n2 >> n3;
  // The array is sized from this header, so nothing more is read unless it describes three
  // channels in, three out and equal sides.
  if (magic != "SPILUT" || version != "1.0" || in != 3 || out != 3 || n1 != n2 || n2 != n3) {
    parsed.problem = "bad header";
    return parsed;
  }
  parsed.size = n1;
  const size_t count = size_t(n1) * size_t(n1) * size_t(n1);
  // Filled with -1 so that a point no line names stands out. A repeated index would satisfy the
  // line count, but it leaves another point at -1 for the comparison with the render to find.
  parsed.values.assign(count, RgbValue{-1, -1, -1});
  int32_t r = 0, g = 0, b = 0;
  RgbValue v{};
  size_t lineCount = 0;
  while (lines >> r >> g >> b >> v.red >> v.green >> v.blue) {
    if (r < 0 || g < 0 || b < 0 || r >= n1 || g >= n1 || b >= n1) parsed.problem = "bad index";
    // Stores only while there is no problem, which keeps an index outside the grid from reaching
    // the array. For n1 = 7, the line for r 2, g 3, b 1 goes to 2 + 7 * (3 + 7 * 1) = 72.
    if (parsed.problem.empty()) parsed.values[size_t(r + n1 * (g + n1 * b))] = v;
    ++lineCount;
  }
  // The loop stops at the end or at the first thing that is not a number, so a damaged line shows
  // up as a short count: fewer than 343 for size 7.
  if (lineCount != count) parsed.problem = std::to_string(lineCount) + " points";
  return parsed;
}

// The text between `open` and the next `close` after it, and where it ends.
std::string Between(const std::string& text, const std::string& open, const std::string& close,
                    size_t* end = nullptr) {
  // The search for `close` starts behind `open`, so the two may share characters. A missing marker
  // gives "", the same as nothing between them, and `end` is written only on success, with the
  // position where `close` begins.
  const size_t start = text.find(open);
  if (start == std::string::npos) return "";
  const size_t stop = text.find(close, start + open.size());
  if (stop == std::string::npos) return "";
  if (end != nullptr) *end = stop;
  return text.substr(start + open.size(), stop - start - open.size());
}

// A CLF file holding one LUT3D of 32-bit floats, interpolated tetrahedrally,
// its array in blue-fastest order.
ParsedLut ParseClf(const std::string& text) {
  ParsedLut parsed;
  const std::string processList = Between(text, "<ProcessList ", ">");
  const std::string lut3d = Between(text, "<LUT3D ", ">");
  // rfind with position 0 can match only at the very start, so this asks whether the text begins
  // with the XML declaration. The LUT3D attributes are compared as one string, so their order and
  // spacing count too.
  if (text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0) != 0 ||
      processList.find("compCLFversion=\"3\"") == std::string::npos ||
      processList.find(" id=\"tintora-") == std::string::npos ||
      lut3d != "inBitDepth=\"32f\" outBitDepth=\"32f\" interpolation=\"tetrahedral\"" ||
      text.find("</LUT3D>\n</ProcessList>\n") == std::string::npos) {
    parsed.problem = "bad header or ending";
    return parsed;
  }
  parsed.description = Between(text, "<Description>", "</Description>");
  size_t end = 0;
  const std::string dim = Between(text, "<Array dim=\"", "\">", &end);
  int32_t n1 = 0, n2 = 0, n3 = 0, components = 0;
  // For size 6 the attribute reads "6 6 6 3". If the Array is missing, `dim` is empty and
  // components stays 0, which the next check refuses.
  std::istringstream(dim) >> n1 >> n2 >> n3 >> components;
  if (n1 != n2 || n2 != n3 || components != 3) {
    parsed.problem = "bad dim " + dim;
    return parsed;
  }
  parsed.size = n1;
  const size_t n = size_t(n1);
  parsed.values.assign(n * n * n, RgbValue{});
  // `end` is where the dim attribute closes, so the cut text starts with the same mark, and the
  // numbers run from there to the closing tag.
  std::istringstream values(Between(text.substr(end), "\">", "</Array>"));
  size_t read = 0;
  RgbValue v{};
  while (values >> v.red >> v.green >> v.blue) {
    if (read < parsed.values.size()) {
      // Blue is the lowest digit of the position here, and the store turns it round to red
      // fastest. For n = 6, read = 45 is r 1, g 1, b 3 and goes to 1 + 6 * (1 + 6 * 3) = 115.
      const size_t r = read / (n * n), g = read / n % n, b = read % n;
      parsed.values[r + n * (g + n * b)] = v;
    }
    // Counts past the end of the array as well, so surplus points are reported though they are not
    // stored.
    ++read;
  }
  if (read != parsed.values.size()) parsed.problem = std::to_string(read) + " points";
  return parsed;
}

// There is no default label, so a compiler that warns about unhandled enum values will point here
// when a format is added.
ParsedLut Parse(const std::string& text, LutFormat format) {
  switch (format) {
    case LutFormat::Spi3d:
      return ParseSpi3d(text);
    case LutFormat::Clf:
      return ParseClf(text);
    case LutFormat::Cube:
      break;
  }
  return ParseCube(text);
}

// Markup, a control character and a byte that is not UTF-8, which the file
// must hold as a reader can take it.
constexpr const char* AwkwardDescription = "R&D <look> \"1\" 'a'\x01\xff \xc3\xa9";
// The five markup characters become entities, the control character and the stray byte become one
// question mark each, and the valid two-byte UTF-8 letter stays as it is.
constexpr const char* AwkwardDescriptionInXml =
    "R&amp;D &lt;look&gt; &quot;1&quot; &apos;a&apos;?? \xc3\xa9";

struct ExactCase {
  // Used for the test's name and its file, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  int32_t size;
  LutFormat format;
  std::vector<Setting> settings;
};

class LutFileTest : public ::testing::TestWithParam<ExactCase> {};

TEST_P(LutFileTest, EveryGridValueIsWhatThePluginRendered) {
  const ExactCase& c = GetParam();
  InstanceWith plugin(c.settings);
  ASSERT_NE(plugin.get(), nullptr);
  LutGrid grid;
  ASSERT_EQ(tintora::host::SampleLut(*plugin.get(), c.size, 0, &grid), "");
  const std::string path = ::testing::TempDir() + "/tintora_lut_" + c.name;
  // The path has no extension; the format argument decides. Each format is given the awkward
  // description, though it is read back only for CLF.
  ASSERT_EQ(tintora::host::WriteLut(path, grid, c.format, AwkwardDescription), "");
  std::ifstream file(path);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

  const ParsedLut parsed = Parse(text, c.format);
  ASSERT_EQ(parsed.problem, "");
  EXPECT_EQ(parsed.size, c.size);
  if (c.format == LutFormat::Cube) {
    EXPECT_EQ(parsed.domainMin, "0 0 0");
    EXPECT_EQ(parsed.domainMax, "1 1 1");
  }
  if (c.format == LutFormat::Clf) {
    EXPECT_EQ(parsed.description, AwkwardDescriptionInXml);
  }
  // Rendered by the same instance, so the settings cannot differ. The values are compared with ==,
  // which means the file's decimals must bring each float back unchanged.
  const std::vector<RgbValue> expected = RenderGridColours(*plugin.get(), c.size);
  ASSERT_EQ(parsed.values.size(), expected.size());
  size_t moved = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    const RgbValue& got = parsed.values[i];
    const RgbValue& want = expected[i];
    ASSERT_TRUE(got.red == want.red && got.green == want.green && got.blue == want.blue)
        << "grid point " << i << ": " << got.red << " " << got.green << " " << got.blue
        << " instead of " << want.red << " " << want.green << " " << want.blue;
    const int32_t n = c.size;
    const float r = float(i % size_t(n)) / float(n - 1);
    // Red alone is enough: an identity LUT would give red as (i % n) / (n - 1) at each point and
    // leave `moved` at 0.
    if (got.red != r) ++moved;
  }
  // The look changed colours, so the file is not an identity that any
  // parser would pass.
  EXPECT_GT(moved, 0u);
}

// Two looks for each format. Size 2 holds just the cube's corners; the larger grids have inner
// points, where a mixed-up axis order has more places to show.
INSTANTIATE_TEST_SUITE_P(
    Looks, LutFileTest,
    ::testing::Values(
        ExactCase{"hue_cube", 2, LutFormat::Cube, {{"master.hue", 45}}},
        ExactCase{"range_cube",
                  9,
                  LutFormat::Cube,
                  {{"reds.hue", 20}, {"blues.saturation", -50}, {"master.lightness", 10}}},
        ExactCase{"hue_spi3d", 7, LutFormat::Spi3d, {{"master.hue", -100}}},
        ExactCase{"colorize_spi3d",
                  5,
                  LutFormat::Spi3d,
                  {{"colorize.enabled", 1}, {"colorize.hue", 200}, {"colorize.saturation", 40}}},
        ExactCase{"hue_clf", 2, LutFormat::Clf, {{"master.hue", 70}}},
        ExactCase{"range_clf",
                  6,
                  LutFormat::Clf,
                  {{"greens.hue", -30}, {"reds.lightness", 25}, {"master.saturation", 15}}}),
    [](const ::testing::TestParamInfo<ExactCase>& info) { return std::string(info.param.name); });

// OpenColorIO takes the CLF file, escaped description and all, and gives each
// grid point's value there. ociochecklut prints 7 significant digits, so a
// value reads back within a millionth of its size (of 1 for smaller values)
// of the one in the file; the order of the array moves values much further.
TEST(ClfReader, OpenColorIoGivesTheGridValuesAtTheGridPoints) {
  if (RunProgram("command -v", "ociochecklut >/dev/null").status != 0) {
    GTEST_SKIP() << "ociochecklut (opencolorio-tools) is not installed: no reader to check with";
  }
  InstanceWith plugin({{"master.hue", 45}, {"yellows.saturation", 30}});
  ASSERT_NE(plugin.get(), nullptr);
  // With three points a side the coordinates are 0, 0.5 and 1, which std::to_string writes without
  // loss, and the program runs 27 times. The factor 0.5 below is 1 / (size - 1) and must change
  // with the size.
  constexpr int32_t size = 3;
  LutGrid grid;
  ASSERT_EQ(tintora::host::SampleLut(*plugin.get(), size, 0, &grid), "");
  const std::string path = ::testing::TempDir() + "/tintora_lut_checked.clf";
  ASSERT_EQ(tintora::host::WriteLut(path, grid, LutFormat::Clf, AwkwardDescription), "");
  for (size_t i = 0; i < grid.values.size(); ++i) {
    const std::string point = std::to_string(0.5 * double(i % size)) + " " +
                              std::to_string(0.5 * double(i / size % size)) + " " +
                              std::to_string(0.5 * double(i / (size * size)));
    const ProgramRun run = RunProgram("ociochecklut", path + " " + point);
    ASSERT_EQ(run.status, 0) << run.out;
    // If the output does not begin with a number, green and blue stay at -1 and the comparison
    // fails.
    RgbValue got{-1, -1, -1};
    std::istringstream(run.out) >> got.red >> got.green >> got.blue;
    const RgbValue& want = grid.values[i];
    const auto bound = [](float value) { return 1e-6 * std::max(1.0, std::fabs(double(value))); };
    EXPECT_NEAR(got.red, want.red, bound(want.red)) << point << ": " << run.out;
    EXPECT_NEAR(got.green, want.green, bound(want.green)) << point << ": " << run.out;
    EXPECT_NEAR(got.blue, want.blue, bound(want.blue)) << point << ": " << run.out;
  }
}

// --clamp holds the float LUT's values to 0..1 and moves nothing that was
// inside: the look (saturation beyond the cube in float) puts many outside.
TEST(LutClamp, HoldsValuesToTheCubeAndKeepsTheRest) {
  InstanceWith plugin({{"master.saturation", 80}, {"reds.lightness", 40}, {"blues.hue", 30}});
  ASSERT_NE(plugin.get(), nullptr);
  tintora::host::LutSampling sampling;
  sampling.size = 17;
  LutGrid free, clamped;
  ASSERT_EQ(tintora::host::SampleLut(*plugin.get(), sampling, &free), "");
  // The same sampling is used again, so the clamp is the one thing that differs between the two
  // grids.
  sampling.clamp = true;
  ASSERT_EQ(tintora::host::SampleLut(*plugin.get(), sampling, &clamped), "");
  ASSERT_EQ(free.values.size(), clamped.values.size());
  EXPECT_FALSE(free.clamped);
  EXPECT_TRUE(clamped.clamped);
  size_t outside = 0;
  for (size_t i = 0; i < free.values.size(); ++i) {
    const float in[3] = {free.values[i].red, free.values[i].green, free.values[i].blue};
    const float out[3] = {clamped.values[i].red, clamped.values[i].green, clamped.values[i].blue};
    for (int32_t c = 0; c < 3; ++c) {
      // Both ends count as inside, so 0 and 1 must come through unchanged, while -0.2 must become
      // 0 and 1.3 must become 1.
      if (in[c] >= 0.0f && in[c] <= 1.0f) {
        EXPECT_EQ(out[c], in[c]) << "grid point " << i;
      } else {
        ++outside;
        EXPECT_EQ(out[c], in[c] < 0.0f ? 0.0f : 1.0f) << "grid point " << i << ": " << in[c];
      }
    }
  }
  // Without a value outside the cube the loop would never have tested the clamp.
  EXPECT_GT(outside, 0u);
}

TEST(LutSize, SizesOutsideTheGridRangeAreRefusedByValue) {
  InstanceWith plugin({});
  ASSERT_NE(plugin.get(), nullptr);
  // 1 and 130 lie just outside the range on either side. Each size gets a fresh grid, so an empty
  // one speaks for that call alone.
  for (const int32_t size : {-1, 0, 1, 130}) {
    LutGrid grid;
    const std::string error = tintora::host::SampleLut(*plugin.get(), size, 0, &grid);
    EXPECT_NE(error.find("size " + std::to_string(size)), std::string::npos) << error;
    EXPECT_NE(error.find("2..129"), std::string::npos) << error;
    EXPECT_TRUE(grid.values.empty());
  }
}

}  // namespace
