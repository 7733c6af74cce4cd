// The LUT files hold exactly what the plug-in renders for each grid colour.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/frame_render.h"
#include "runtime/instance_setup.h"
#include "runtime/lut_export.h"
#include "runtime/plugin_library.h"
#include "runtime/settings_io.h"

namespace {

using tintora::host::LutFormat;
using tintora::host::LutGrid;
using tintora::host::OwnedWorld;
using tintora::host::RgbValue;

struct Setting {
  const char* key;
  int32_t value;
};

// An instance of the built plug-in with the settings applied.
class PluginInstance {
 public:
  // A failed load is reported with EXPECT and leaves instance_ null, because the fatal ASSERT
  // macros return from the function and cannot be used in a constructor. The tests therefore
  // assert get() before they use the instance.
  explicit PluginInstance(const std::vector<Setting>& settings) {
    std::string error;
    plugin_ = tintora::host::PluginLibrary::Load(TINTORA_PLUGIN_PATH, &error);
    EXPECT_NE(plugin_, nullptr) << error;
    if (plugin_ == nullptr) return;
    instance_ = std::make_unique<tintora::host::Instance>(host_, plugin_->Entry());
    // Global setup comes before the instance setup, and the settings go last, onto an instance
    // that is already set up.
    EXPECT_EQ(instance_->Send(CmdGlobalSetup).error, 0);
    EXPECT_EQ(tintora::host::SetUpInstance(*instance_).error, 0);
    for (const Setting& s : settings) {
      EXPECT_EQ(tintora::host::SetField(*instance_, s.key, s.value), "") << s.key;
    }
  }
  // Undoes the constructor in reverse: the instance is closed before global teardown is sent.
  // After a failed load there is nothing to undo.
  ~PluginInstance() {
    if (instance_ == nullptr) return;
    instance_->Close();
    instance_->Send(CmdGlobalTeardown);
  }
  tintora::host::Instance* get() { return instance_.get(); }

 private:
  // Members are destroyed from last to first, so the instance goes before the library that
  // supplied its entry point and before the host it was built with. Keep this order.
  tintora::host::Host host_;
  std::unique_ptr<tintora::host::PluginLibrary> plugin_;
  std::unique_ptr<tintora::host::Instance> instance_;
};

// The grid colours rendered again, in one row and in the reverse order, so
// the expectation does not lean on the grid world's layout.
std::vector<RgbValue> RenderGridColours(tintora::host::Instance& instance, int32_t size) {
  // size must be at least 2, since the colour steps divide by size - 1.
  const int32_t count = size * size * size;
  const uint32_t format = tintora::host::PixelFormatForBits(32);
  OwnedWorld input, output;
  EXPECT_EQ(OwnedWorld::Make(count, 1, format, input), 0);
  EXPECT_EQ(OwnedWorld::Make(count, 1, format, output), 0);
  // For size 5, i = 38 gives red 38 % 5 = 3, green 7 % 5 = 2 and blue 38 / 25 = 1, so the colour
  // 0.75, 0.5, 0.25 goes to column 124 - 38 = 86.
  for (int32_t i = 0; i < count; ++i) {
    const float r = float(i % size) / float(size - 1);
    const float g = float(i / size % size) / float(size - 1);
    const float b = float(i / (size * size)) / float(size - 1);
    input.Row<PixelFloat>(0)[count - 1 - i] = PixelFloat{1.0f, r, g, b};
  }
  tintora::host::FrameRender frame;
  frame.input = input.record();
  frame.output = output.record();
  EXPECT_EQ(tintora::host::RenderFrameAt(instance, frame).error, 0);
  std::vector<RgbValue> values(size_t(count), RgbValue{});
  // Reading the mirrored column undoes the reversal, so values[i] belongs to grid point i with red
  // running fastest, the order both parsers return.
  for (int32_t i = 0; i < count; ++i) {
    const PixelFloat& p = output.Row<PixelFloat>(0)[count - 1 - i];
    values[size_t(i)] = {p.red, p.green, p.blue};
  }
  return values;
}

// What a reader takes from the file: the size, the domain and the values in
// .cube order (red fastest), every line checked for its shape.
struct ParsedLut {
  int32_t size = 0;
  std::string domainMin, domainMax;
  std::vector<RgbValue> values;
  // Empty as long as the text parsed; a later problem replaces an earlier one.
  std::string problem;
};

// A line that is not blank, a comment or one of the three keywords must be a colour. Fewer than
// three words or a fourth one makes it a bad line.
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
      // 11 skips the keyword and one space; the rest is kept as text, so its spelling is compared
      // too.
      parsed.domainMin = line.substr(11);
    } else if (first == "DOMAIN_MAX") {
      parsed.domainMax = line.substr(11);
    } else {
      RgbValue v{};
      v.red = std::strtof(first.c_str(), nullptr);
      std::string extra;
      if (!(words >> v.green >> v.blue) || (words >> extra)) parsed.problem = "bad line: " + line;
      parsed.values.push_back(v);
    }
  }
  return parsed;
}

ParsedLut ParseSpi3d(const std::string& text) {
  ParsedLut parsed;
  std::istringstream lines(text);
  std::string magic, version;
  int32_t in = 0, out = 0, n1 = 0, n2 = 0, n3 = 0;
  lines >> magic >> version >> in >> out >> n1 >> n2 >> n3;
  if (magic != "SPILUT" || version != "1.0" || in != 3 || out != 3 || n1 != n2 || n2 != n3) {
    parsed.problem = "bad header";
    return parsed;
  }
  parsed.size = n1;
  const size_t count = size_t(n1) * size_t(n1) * size_t(n1);
  // If one index is listed twice and another left out, the line count still fits, but the gap
  // keeps its -1 and shows up in the comparison with the render.
  parsed.values.assign(count, RgbValue{-1, -1, -1});
  int32_t r = 0, g = 0, b = 0;
  RgbValue v{};
  size_t lineCount = 0;
  while (lines >> r >> g >> b >> v.red >> v.green >> v.blue) {
    if (r < 0 || g < 0 || b < 0 || r >= n1 || g >= n1 || b >= n1) parsed.problem = "bad index";
    // Points are placed by their index, not by line order: with n1 = 7, point 2 3 1 lands at 2 + 7
    // * (3 + 7 * 1) = 72. Once a problem is set nothing more is stored, which keeps a bad index
    // out of the vector.
    if (parsed.problem.empty()) parsed.values[size_t(r + n1 * (g + n1 * b))] = v;
    ++lineCount;
  }
  if (lineCount != count) parsed.problem = std::to_string(lineCount) + " points";
  return parsed;
}

// name ends up in both the file path and the gtest name, so it must be unique and hold only
// letters, digits and underscores.
struct ExactCase {
  const char* name;
  int32_t size;
  LutFormat format;
  std::vector<Setting> settings;
};

class LutFileTest : public ::testing::TestWithParam<ExactCase> {};

TEST_P(LutFileTest, EveryGridValueIsWhatThePluginRendered) {
  const ExactCase& c = GetParam();
  PluginInstance plugin(c.settings);
  ASSERT_NE(plugin.get(), nullptr);
  LutGrid grid;
  ASSERT_EQ(tintora::host::SampleLut(*plugin.get(), c.size, 0, &grid), "");
  const std::string path = ::testing::TempDir() + "/tintora_lut_" + c.name;
  ASSERT_EQ(tintora::host::WriteLut(path, grid, c.format), "");
  std::ifstream file(path);
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

  const ParsedLut parsed = c.format == LutFormat::Cube ? ParseCube(text) : ParseSpi3d(text);
  ASSERT_EQ(parsed.problem, "");
  EXPECT_EQ(parsed.size, c.size);
  if (c.format == LutFormat::Cube) {
    EXPECT_EQ(parsed.domainMin, "0 0 0");
    EXPECT_EQ(parsed.domainMax, "1 1 1");
  }
  const std::vector<RgbValue> expected = RenderGridColours(*plugin.get(), c.size);
  ASSERT_EQ(parsed.values.size(), expected.size());
  size_t moved = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    const RgbValue& got = parsed.values[i];
    const RgbValue& want = expected[i];
    // The floats must match exactly, so the file's text needs enough digits to read back as the
    // very value that was rendered.
    ASSERT_TRUE(got.red == want.red && got.green == want.green && got.blue == want.blue)
        << "grid point " << i << ": " << got.red << " " << got.green << " " << got.blue
        << " instead of " << want.red << " " << want.green << " " << want.blue;
    const int32_t n = c.size;
    const float r = float(i % size_t(n)) / float(n - 1);
    if (got.red != r) ++moved;
  }
  // The look changed colours, so the file is not an identity that any
  // parser would pass.
  EXPECT_GT(moved, 0u);
}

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
                  {{"colorize.enabled", 1}, {"colorize.hue", 200}, {"colorize.saturation", 40}}}),
    [](const ::testing::TestParamInfo<ExactCase>& info) { return std::string(info.param.name); });

// Covers values below the range, down to a negative one, and 130, just above its end. The error
// must name both the refused size and the range, and the grid must stay empty.
TEST(LutSize, SizesOutsideTheGridRangeAreRefusedByValue) {
  PluginInstance plugin({});
  ASSERT_NE(plugin.get(), nullptr);
  for (const int32_t size : {-1, 0, 1, 130}) {
    LutGrid grid;
    const std::string error = tintora::host::SampleLut(*plugin.get(), size, 0, &grid);
    EXPECT_NE(error.find("size " + std::to_string(size)), std::string::npos) << error;
    EXPECT_NE(error.find("2..129"), std::string::npos) << error;
    EXPECT_TRUE(grid.values.empty());
  }
}

}  // namespace
