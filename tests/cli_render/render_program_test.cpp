// `tintora render` run as a program on small files the tests write.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "runtime/core/frame_render.h"
#include "runtime/core/image_io_samples.h"
#include "runtime/images/image_io.h"
#include "runtime/settings/settings_io.h"
#include "test_support/plugin_instance.h"
#include "test_support/run_program.h"

namespace {

using tintora::host::OwnedWorld;

// Runs the command-line program on small images in a folder made for the test, then checks its
// exit status, what it printed and the files it left. Where pixels are held against the plug-in,
// WriteSample makes the input, RenderHere applies the settings of Sets to the same pixels inside
// the test process, and SameWorld compares that with the file the program wrote. The program and
// the tests share nothing but the files in the folder, so inputs must be on disk before the run,
// and results are read back after it.
class RenderProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named after the test alone, not its suite, so tests on this fixture and those
    // derived from it need names that differ if they may run at the same time.
    folder = std::filesystem::path(::testing::TempDir()) /
             ("tintora_render_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Files of an earlier run would upset the checks that an output does not exist and the count
    // of files left in the folder.
    std::filesystem::remove_all(folder);
    // A parameterised test's name holds a slash, as in WritesExactlyWhatThePluginRendered/png8, so
    // the path can be two levels deep and the parents have to be made too.
    std::filesystem::create_directories(folder);
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }

  std::filesystem::path folder;
};

// An image of `bits` per channel with varied colours and alpha, written to
// `path`; the world as the host holds it is returned.
OwnedWorld WriteSample(const std::string& path, int32_t bits, int32_t width = 23,
                       int32_t height = 11) {
  OwnedWorld world;
  // EXPECT rather than ASSERT, here and in RenderHere: GoogleTest's ASSERT macros return without a
  // value, which a function that returns a world cannot do.
  EXPECT_EQ(OwnedWorld::Make(width, height, tintora::host::PixelFormatForBits(bits), world), 0);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // The values depend on the position alone, so two samples of one size and depth are
      // identical. At x 7, y 5 they are a = 314 % 256 = 58, r = 77, g = 115 and b = 245.
      const uint32_t a = (x * 37 + y * 11) % 256, r = (x * 11) % 256, g = (y * 23) % 256,
                     b = (x * y * 7) % 256;
      if (bits == 8) {
        world.Row<Pixel8>(y)[x] = Pixel8{uint8_t(a), uint8_t(r), uint8_t(g), uint8_t(b)};
      } else if (bits == 16) {
        // Adding x and multiplying by 129 fill the low bits, so a trip through 8 bits would show.
        // Blue stays within 32768 at the default size: 254 * 129 is 32766, and b = 255, which
        // would give 32895, needs x * y to be 73 modulo 256, which no pixel of 23 by 11 has.
        // Another size can break that.
        world.Row<Pixel16>(y)[x] =
            Pixel16{uint16_t(a * 128), uint16_t(r * 128 + x), uint16_t(g * 128), uint16_t(b * 129)};
      } else {
        // Green passes 1 on purpose: in row 10 it is 230 / 255 + 0.125, about 1.027, so a float
        // path that clamped would be caught.
        world.Row<PixelFloat>(y)[x] =
            PixelFloat{a / 255.0f, r / 250.0f, g / 255.0f + 0.125f, b / 300.0f};
      }
    }
  }
  tintora::host::WriteImageOptions options;
  // The file gets the depth of the world, so that writing it loses nothing.
  options.depth = bits;
  EXPECT_EQ(tintora::host::WriteImage(*world.record(), path, options), "") << path;
  return world;
}

// RenderHere sets these same three fields by hand; a change here has to be made there too, or the
// comparisons fail.
constexpr const char* Sets =
    "--set master.hue=30 --set reds.saturation=-40 --set master.lightness=8";

// The same settings rendered by the plug-in in a host of the test's own.
OwnedWorld RenderHere(OwnedWorld& input) {
  tintora::test::PluginInstance plugin{tintora::test::InstanceOptions{}};
  OwnedWorld output;
  if (plugin.instance == nullptr) return output;
  tintora::host::Instance& instance = *plugin.instance;
  EXPECT_EQ(tintora::host::SetField(instance, "master.hue", 30), "");
  EXPECT_EQ(tintora::host::SetField(instance, "reds.saturation", -40), "");
  EXPECT_EQ(tintora::host::SetField(instance, "master.lightness", 8), "");
  const EffectWorld& in = *input.record();
  // Same size and format as the input, which SameWorld requires before it looks at a pixel.
  EXPECT_EQ(OwnedWorld::Make(in.width, in.height, in.pixelFormat, output), 0);
  tintora::host::FrameRender frame;
  frame.input = input.record();
  frame.output = output.record();
  EXPECT_EQ(tintora::host::RenderFrameAt(instance, frame).error, 0);
  return output;
}

// Equality is by bytes, so floats must match bit for bit: 0 and -0 count as different.
bool SameWorld(OwnedWorld& a, OwnedWorld& b) {
  const EffectWorld& ra = *a.record();
  const EffectWorld& rb = *b.record();
  if (ra.width != rb.width || ra.height != rb.height || ra.pixelFormat != rb.pixelFormat) {
    return false;
  }
  // Only the pixels of a row are compared; bytes that pad a row out may differ between worlds.
  const size_t bytes = size_t(ra.width) * size_t(tintora::host::PixelBytesOf(ra.pixelFormat));
  for (int32_t y = 0; y < ra.height; ++y) {
    if (std::memcmp(a.RowBytes(y), b.RowBytes(y), bytes) != 0) return false;
  }
  return true;
}

struct FileCase {
  const char* name;
  const char* extension;
  // Picks both the pixel type of the sample and the depth of its file.
  int32_t bits;
  const char* extra;  // further options
  // Large images are rendered in several bands of rows; the result is the
  // one the whole image gets in one world.
  int32_t width = 23;
  int32_t height = 11;
};

class FileKindTest : public RenderProgramTest, public ::testing::WithParamInterface<FileCase> {};

// The host's values survive the trip through the file, so reading the output
// back gives exactly what the plug-in made, alpha included. (Straight alpha
// throughout: premultiplied colour is divided and multiplied on the way, which
// tests/image_files/alpha_test.cpp checks.)
TEST_P(FileKindTest, WritesExactlyWhatThePluginRendered) {
  // Two steps: the input file must first give back the sample exactly, then the program's output
  // must equal the plug-in's render of what was read. A failure of the first stops the test, so a
  // mismatch in the second is not the input file's doing.
  const FileCase& c = GetParam();
  const std::string input = Path(std::string("in.") + c.extension);
  const std::string output = Path(std::string("out.") + c.extension);
  OwnedWorld written = WriteSample(input, c.bits, c.width, c.height);

  ProgramRun run = Tintora("render " + input + " " + output + " " + Sets +
                           " --alpha straight --working raw " + c.extra);
  ASSERT_EQ(run.status, 0) << run.out;
  // An OpenEXR file's header says premultiplied: the note says it is overruled.
  const std::string overruled =
      "tintora render: note: \"" + input +
      "\": alpha taken as straight (colour graded as stored), as --alpha says\n";
  // The whole output is compared, so any further line the program prints fails the test, for the
  // other formats any line at all.
  EXPECT_EQ(run.out, std::string(c.extension) == "exr" ? overruled : "");

  // Used for both reads: by its header the OpenEXR file would be taken as premultiplied, and its
  // colours would no longer be the stored ones.
  tintora::host::ReadImageOptions straight;
  straight.alpha = tintora::host::AlphaMode::Straight;
  tintora::host::ImageReadResult source = tintora::host::ReadImage(input, straight);
  ASSERT_EQ(source.error, "");
  ASSERT_TRUE(SameWorld(source.world, written));
  OwnedWorld expected = RenderHere(source.world);
  tintora::host::ImageReadResult result = tintora::host::ReadImage(output, straight);
  ASSERT_EQ(result.error, "");
  EXPECT_TRUE(result.info.hasAlpha);
  // Without --out-depth the output keeps the sample type of the input.
  EXPECT_EQ(result.info.samples, source.info.samples);
  EXPECT_TRUE(SameWorld(result.world, expected));
  // The effect changed the colours and left alpha alone.
  EXPECT_FALSE(SameWorld(result.world, written));
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and hold only letters, digits and underscores. Each case is held to the same RenderHere result,
// so --classic on one thread and the large images must match it bit for bit as well.
INSTANTIATE_TEST_SUITE_P(
    Files, FileKindTest,
    ::testing::Values(FileCase{"png8", "png", 8, ""}, FileCase{"png16", "png", 16, ""},
                      FileCase{"tiff16", "tif", 16, ""}, FileCase{"exrFloat", "exr", 32, ""},
                      FileCase{"png16Classic", "png", 16, "--classic --threads 1"},
                      FileCase{"png8InBands", "png", 8, "", 4096, 700},
                      FileCase{"exrFloatInBands", "exr", 32, "", 4099, 301}),
    [](const auto& info) { return info.param.name; });

TEST_F(RenderProgramTest, OutputDepthConvertsOnTheWayOut) {
  const std::string input = Path("in.png");
  const std::string output = Path("out.png");
  OwnedWorld written = WriteSample(input, 16);
  ProgramRun run = Tintora("render " + input + " " + output + " --out-depth 8");
  ASSERT_EQ(run.status, 0) << run.out;
  tintora::host::ImageReadResult result = tintora::host::ReadImage(output);
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.info.samples, tintora::host::FileSamples::UInt8);
  // Default settings change nothing at 16 bits; the 8-bit file holds the
  // nearest 8-bit values.
  for (int32_t x = 0; x < 23; ++x) {
    // One row stands for the image. At x 7 alpha is 58 * 128 = 7424, which is 57.8 on a scale
    // where 32768 becomes 255, so 58 is expected; red is 77 * 128 + 7 = 9863, or 76.8, so 77.
    const Pixel16 in = written.Row<Pixel16>(5)[x];
    const Pixel8 out = result.world.Row<Pixel8>(5)[x];
    EXPECT_EQ(out.alpha, tintora::host::File8FromHost16(in.alpha));
    EXPECT_EQ(out.red, tintora::host::File8FromHost16(in.red));
  }
}

TEST_F(RenderProgramTest, SequenceRendersEveryFrameOfTheRange) {
  for (int32_t frame : {1, 2, 3}) WriteSample(Path("shot." + std::to_string(frame) + ".png"), 8);
  ProgramRun run = Tintora("render " + Path("shot.%d.png") + " " + Path("graded.%03d.png") +
                           " --frames 2-3 " + Sets);
  ASSERT_EQ(run.status, 0) << run.out;
  // Frame 1 exists as an input, so its missing output shows that the start of the range was kept
  // to.
  EXPECT_FALSE(std::filesystem::exists(Path("graded.001.png")));
  for (const char* name : {"graded.002.png", "graded.003.png"}) {
    tintora::host::ImageReadResult result = tintora::host::ReadImage(Path(name));
    ASSERT_EQ(result.error, "") << name;
    // Frame 2 serves as the source for both outputs because the three inputs hold the same pixels.
    tintora::host::ImageReadResult source = tintora::host::ReadImage(Path("shot.2.png"));
    OwnedWorld expected = RenderHere(source.world);
    EXPECT_TRUE(SameWorld(result.world, expected)) << name;
  }
}

// 2147483647 is the largest int32_t. A loop that counts on until the frame number exceeds the last
// one could not end here, since no int32_t is larger.
TEST_F(RenderProgramTest, ARangeEndingAtTheLargestFrameNumberEnds) {
  WriteSample(Path("shot.2147483647.png"), 8);
  ProgramRun run = Tintora("render " + Path("shot.%d.png") + " " + Path("graded.%d.png") +
                           " --frames 2147483647 " + Sets);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(tintora::host::ReadImage(Path("graded.2147483647.png")).error, "");
}

TEST_F(RenderProgramTest, RefusesWithOneLineNamingTheCause) {
  WriteSample(Path("in.png"), 8);
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the program runs.
  std::ofstream(Path("notes.png")) << "not pixels\n";
  struct ErrorCase {
    std::string arguments;
    std::string says;
  };
  const std::string in = Path("in.png");
  const std::string out = Path("out.png");
  // The cases share one folder, and `says` need only occur somewhere in the message. The input
  // named through "/./" is the same file spelt differently, so comparing the paths as text would
  // not be enough to refuse it.
  for (const ErrorCase& c : {
           ErrorCase{Path("missing.png") + " " + out, Path("missing.png") + "\": no such file"},
           ErrorCase{Path("notes.png") + " " + out, Path("notes.png") + "\": not an image file"},
           // Said before the input is read.
           ErrorCase{in + " " + Path("no/such/folder/out.png"),
                     "no folder " + Path("no/such/folder") + " to write " +
                         Path("no/such/folder/out.png")},
           ErrorCase{in + " " + in, "will not write " + in + " over its input"},
           ErrorCase{in + " " + folder.string() + "/./in.png", "over its input"},
           ErrorCase{in + " " + out + " --set reds.saturation=-101",
                     "--set reds.saturation=-101: reds.saturation must be between -100 and 100"},
           ErrorCase{in + " " + out + " --set greens.rangeStart=360", "between 0 and 359"},
           ErrorCase{in + " " + out + " --set colorize.saturation=-1", "between 0 and 100"},
           ErrorCase{in + " " + out + " --set channel=pinks", "pinks is not a whole number"},
           ErrorCase{in + " " + out + " --set reds.warmth=3", "unknown field reds.warmth"},
           ErrorCase{in + " " + out + " --colorize 10,20", "--colorize 10,20: expected three"},
       }) {
    ProgramRun run = Tintora("render " + c.arguments);
    EXPECT_NE(run.status, 0) << c.arguments;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << c.arguments << "\n" << run.out;
    // The first line break must be the last character, which makes it one line. Empty output would
    // pass as well, both sides being npos, so it is the search above that demands a message.
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments;
  }
  // Nothing but the inputs was left behind, no temporary files either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
}

TEST_F(RenderProgramTest, ForceAllowsRenderingOverTheInput) {
  const std::string in = Path("in.png");
  OwnedWorld written = WriteSample(in, 8);
  ProgramRun run = Tintora("render " + in + " " + in + " --force " + Sets);
  ASSERT_EQ(run.status, 0) << run.out;
  tintora::host::ImageReadResult result = tintora::host::ReadImage(in);
  ASSERT_EQ(result.error, "");
  // Rendered from the world kept in memory, because the file that held the input now holds the
  // result.
  OwnedWorld expected = RenderHere(written);
  EXPECT_TRUE(SameWorld(result.world, expected));
}

TEST_F(RenderProgramTest, DemoWritesTheChartThePresetAndTheResult) {
  ProgramRun run = Tintora("demo " + folder.string());
  ASSERT_EQ(run.status, 0) << run.out;
  for (const char* name :
       {"chart.png", "demo_preset.json", "chart_tintora.png", "scene.png", "scene_tintora.png"}) {
    EXPECT_NE(run.out.find(Path(name)), std::string::npos) << run.out;
  }
  // The preset it wrote renders the chart into the same result.
  ProgramRun again = Tintora("render --preset " + Path("demo_preset.json") + " " +
                             Path("chart.png") + " " + Path("again.png"));
  ASSERT_EQ(again.status, 0) << again.out;
  tintora::host::ImageReadResult first = tintora::host::ReadImage(Path("chart_tintora.png"));
  tintora::host::ImageReadResult second = tintora::host::ReadImage(Path("again.png"));
  ASSERT_EQ(first.error, "");
  ASSERT_EQ(second.error, "");
  EXPECT_TRUE(SameWorld(first.world, second.world));
}

}  // namespace
