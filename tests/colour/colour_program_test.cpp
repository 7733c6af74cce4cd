// Colour conversions against OpenColorIO's own tools on the same float
// pixels, and `tintora render`'s colour options as a user gives them.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/colour/colour_config.h"
#include "runtime/colour/colour_processor.h"
#include "test_support/file_pixels.h"
#include "test_support/run_program.h"

namespace {

const std::string Config = TINTORA_COLOUR_CONFIG;
// Colour management asked for, with every space left to the defaults.
const std::string Managed = " --ocio " + Config;
constexpr const char* Look =
    " --set master.hue=25 --set master.saturation=30 --set reds.lightness=-20";

int ExitCode(const ProgramRun& run) {
  return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

class ColourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TEST_TMPDIR");
    folder =
        std::filesystem::path(tmp != nullptr ? tmp : "/tmp") /
        ("colour-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    if (!HasFailure()) std::filesystem::remove_all(folder);
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }

  // A scene-linear plate: darks, mid-tones and highlights up to 8, greys,
  // and with alpha, colour premultiplied by an alpha falling to 0 at the
  // right edge. With `top` 1, code values of a log encoding, all within 0..1.
  std::string Plate(bool alpha, float top = 8.0f) const {
    constexpr int Width = 61;
    constexpr int Height = 37;
    const std::string path =
        Path(std::string(alpha ? "plate-rgba" : "plate") + (top < 8 ? "-codes" : "") + ".exr");
    OIIO::ImageBuf plate(OIIO::ImageSpec(Width, Height, alpha ? 4 : 3, OIIO::TypeFloat));
    uint32_t state = 2026;
    auto next = [&state] {
      state = state * 1664525u + 1013904223u;
      return float(state >> 8) / float(1 << 24);
    };
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) {
        const float scale = top * std::pow(2.0f, float(y % 9) - 8.0f);  // top/256 .. top
        float rgba[4] = {next() * scale, next() * scale, next() * scale, 1.0f};
        if (x % 10 == 0) rgba[1] = rgba[2] = rgba[0];
        if (alpha && x >= Width - 4) rgba[3] = float(Width - 1 - x) / 4.0f;
        for (int c = 0; c < 3; ++c) rgba[c] *= rgba[3];
        plate.setpixel(x, y, rgba);
      }
    }
    EXPECT_TRUE(plate.write(path)) << plate.geterror();
    return path;
  }

  static ProgramRun Ocioconvert(const std::string& in, const std::string& from,
                                const std::string& out, const std::string& to) {
    return RunProgram("OCIO=" + Config + " ocioconvert",
                      in + " '" + from + "' " + out + " '" + to + "'");
  }

  std::filesystem::path folder;
};

// The colour room's processor, ocioconvert and oiiotool --colorconvert with
// the same config on the same float pixels give the same bits, alpha
// untouched.
TEST_F(ColourTest, ConversionsEqualOcioconvertAndOiiotool) {
  const tintora::host::ColourConfig::Opened opened = tintora::host::ColourConfig::Open(Config);
  ASSERT_NE(opened.config, nullptr) << opened.error;
  const std::pair<const char*, const char*> cases[] = {
      {"ACEScg", "ACEScct"},
      {"ACEScg", "sRGB"},
      {"ARRI LogC EI800 AWG", "ACEScg"},
      {"ACEScct", "Linear Rec.2020"},
      {"Sony S-Log3 S-Gamut3.Cine", "Linear Rec.709 (sRGB)"}};
  for (const auto& [from, to] : cases) {
    SCOPED_TRACE(std::string(from) + " to " + to);
    // Linear values up to 8 as log codes would be beyond float.
    const std::string plate =
        Plate(true, std::strstr(from, "Log") || std::strstr(from, "cct") ? 1 : 8);
    ProgramRun run = Ocioconvert(plate, from, Path("ocio.exr"), to);
    ASSERT_EQ(run.status, 0) << run.out;
    run = RunProgram("oiiotool", "--colorconfig " + Config + " " + plate +
                                     " --colorconvert:unpremult=0 '" + from + "' '" + to +
                                     "' -d float -o " + Path("oiio.exr"));
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<float> ours = FilePixels(plate);
    std::shared_ptr<const tintora::host::ColourProcessor> processor;
    ASSERT_EQ(opened.config->Processor(from, to, &processor), "");
    processor->ApplyRgb(ours.data(), int64_t(ours.size() / 4), 4 * sizeof(float));
    EXPECT_TRUE(SameBits(ours, FilePixels(Path("ocio.exr"))));
    EXPECT_TRUE(SameBits(ours, FilePixels(Path("oiio.exr"))));
  }
}

// A look on an ACEScg plate graded in ACEScct is, pixel for pixel, the plate
// converted by hand, graded as stored and converted back; with colour
// management asked for, a float file that says nothing of its space is
// graded so by default. Not asked for, the stored values are graded.
TEST_F(ColourTest, GradingInAcescctEqualsTheThreeStepsByHand) {
  const std::string plate = Plate(false);
  ProgramRun run = Tintora("render " + plate + " " + Path("graded.exr") +
                           " --colorspace ACEScg --working ACEScct" + Look);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("graded in ACEScct, written in ACEScg"), std::string::npos) << run.out;

  ASSERT_EQ(Ocioconvert(plate, "ACEScg", Path("cct.exr"), "ACEScct").status, 0);
  run =
      Tintora("render " + Path("cct.exr") + " " + Path("cct-graded.exr") + " --working raw" + Look);
  ASSERT_EQ(run.status, 0) << run.out;
  ASSERT_EQ(Ocioconvert(Path("cct-graded.exr"), "ACEScct", Path("by-hand.exr"), "ACEScg").status,
            0);
  EXPECT_EQ(run.out.find("cannot say"), std::string::npos) << run.out;
  const std::vector<float> graded = FilePixels(Path("graded.exr"));
  EXPECT_TRUE(SameBits(graded, FilePixels(Path("by-hand.exr"))));

  run = Tintora("render " + plate + " " + Path("default.exr") + Managed + Look);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(SameBits(graded, FilePixels(Path("default.exr"))));
  // Graded as stored, the plate is not what it is in ACEScct.
  ASSERT_EQ(Tintora("render " + plate + " " + Path("raw.exr") + " --working raw" + Look).status, 0);
  EXPECT_FALSE(SameBits(graded, FilePixels(Path("raw.exr"))));
  run = Tintora("render " + plate + " " + Path("unmanaged.exr") + Look);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find("graded in"), std::string::npos) << run.out;
  EXPECT_TRUE(SameBits(FilePixels(Path("raw.exr")), FilePixels(Path("unmanaged.exr"))));
}

// Each frame of a sequence converts as a single file does; the spaces are
// said once for the run.
TEST_F(ColourTest, SequenceFramesConvertAsSingleFiles) {
  const std::string plate = Plate(true);
  for (int frame : {1, 2}) {
    std::filesystem::copy_file(plate, Path("shot." + std::to_string(frame) + ".exr"));
  }
  ProgramRun run =
      Tintora("render " + Path("shot.%d.exr") + " " + Path("graded.%d.exr") + Managed + Look);
  ASSERT_EQ(run.status, 0) << run.out;
  size_t notes = 0;
  for (size_t at = run.out.find("graded in ACEScct"); at != std::string::npos;
       at = run.out.find("graded in ACEScct", at + 1)) {
    ++notes;
  }
  EXPECT_EQ(notes, 1u) << run.out;
  run = Tintora("render " + plate + " " + Path("single.exr") + Managed + Look);
  ASSERT_EQ(run.status, 0) << run.out;
  for (int frame : {1, 2}) {
    EXPECT_TRUE(SameBits(FilePixels(Path("graded." + std::to_string(frame) + ".exr")),
                         FilePixels(Path("single.exr"))))
        << "frame " << frame;
  }
}

// --clamp holds the effect's results to 0..1 in the working space, not in
// the output's: converted back to ACEScct the output is within 0..1, and
// highlights above 1 survive in ACEScg.
TEST_F(ColourTest, ClampHoldsTheWorkingSpacesRange) {
  const std::string plate = Plate(true);
  const ProgramRun run =
      Tintora("render " + plate + " " + Path("out.exr") + " --clamp" + Managed + Look);
  ASSERT_EQ(run.status, 0) << run.out;
  const tintora::host::ColourConfig::Opened opened = tintora::host::ColourConfig::Open(Config);
  ASSERT_NE(opened.config, nullptr) << opened.error;
  std::shared_ptr<const tintora::host::ColourProcessor> toCct;
  ASSERT_EQ(opened.config->Processor("ACEScg", "ACEScct", &toCct), "");
  std::vector<float> out = FilePixels(Path("out.exr"));
  EXPECT_GT(*std::max_element(out.begin(), out.end()), 1.5f);
  // Straight colour, as it was clamped.
  for (size_t i = 0; i < out.size(); i += 4) {
    if (out[i + 3] == 0) continue;
    for (int c = 0; c < 3; ++c) out[i + c] /= out[i + 3];
  }
  toCct->ApplyRgb(out.data(), int64_t(out.size() / 4), 4 * sizeof(float));
  for (size_t i = 0; i < out.size(); ++i) {
    if (i % 4 == 3 || out[i - i % 4 + 3] == 0) continue;
    ASSERT_GE(out[i], -1e-5f) << "value " << i;
    ASSERT_LE(out[i], 1 + 1e-5f) << "value " << i;
  }
}

// An OpenEXR output holding other than scene_linear is said to be unable
// to say so, with the option that reads it back.
TEST_F(ColourTest, AnExrOfAnotherSpaceSaysHowToReadItBack) {
  const ProgramRun run = Tintora("render " + Plate(false) + " " + Path("cct.exr") +
                                 " --out-colorspace ACEScct" + Look);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("holds ACEScct, which the file cannot say (OpenEXR through this image "
                         "library); read it back with --colorspace \"ACEScct\""),
            std::string::npos)
      << run.out;
}

// Neutral settings give the plate back within the float rounding of the two
// conversions (and of dividing by alpha and multiplying again); alpha
// exactly.
TEST_F(ColourTest, NeutralSettingsGiveThePlateBack) {
  const std::string plate = Plate(true);
  const ProgramRun run = Tintora("render " + plate + " " + Path("out.exr") + Managed);
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<float> in = FilePixels(plate);
  const std::vector<float> out = FilePixels(Path("out.exr"));
  ASSERT_EQ(in.size(), out.size());
  double worst = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    if (i % 4 == 3) {
      ASSERT_EQ(in[i], out[i]) << "alpha of pixel " << i / 4;
      continue;
    }
    // Relative to the value, or to 1/1024 for the darkest values.
    const double error = std::abs(double(out[i]) - in[i]) / std::max(std::abs(in[i]), 1.0f / 1024);
    worst = std::max(worst, error);
  }
  EXPECT_LE(worst, 4e-6);
  std::printf("neutral round trip through ACEScct: worst relative error %.3g\n", worst);
}

// Where the input's space is the working space nothing converts: the bits
// are those of grading the stored values, with no note. 8-bit files are sRGB
// and graded in it by default.
TEST_F(ColourTest, NothingConvertsWhereTheSpacesAreOne) {
  const std::string plate = Plate(true);
  ProgramRun run = Tintora("render " + plate + " " + Path("same.exr") + " --working ACEScg" + Look);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find("colour read as"), std::string::npos) << run.out;
  ASSERT_EQ(Tintora("render " + plate + " " + Path("raw.exr") + " --working raw" + Look).status, 0);
  EXPECT_TRUE(SameBits(FilePixels(Path("same.exr")), FilePixels(Path("raw.exr"))));

  ASSERT_EQ(RunProgram("oiiotool", plate + " --iscolorspace sRGB -d uint8 -o " + Path("plate.png"))
                .status,
            0);
  run = Tintora("render " + Path("plate.png") + " " + Path("default.png") + Look);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find("colour read as"), std::string::npos) << run.out;
  ASSERT_EQ(Tintora("render " + Path("plate.png") + " " + Path("raw.png") + " --working raw" + Look)
                .status,
            0);
  EXPECT_TRUE(SameBits(FilePixels(Path("default.png")), FilePixels(Path("raw.png"))));
}

// An 8-bit file graded in a scene space is converted and rendered in float,
// written at 8 bits and labelled with the space it holds; a depth other than
// float is refused.
TEST_F(ColourTest, ConvertedEightBitFilesRenderInFloat) {
  ASSERT_EQ(
      RunProgram("oiiotool", Plate(false) + " --iscolorspace sRGB -d uint8 -o " + Path("plate.png"))
          .status,
      0);
  ProgramRun run = Tintora("render " + Path("plate.png") + " " + Path("out.png") +
                           " --working ACEScct --out-colorspace lin_srgb" + Look);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("read as sRGB (its oiio:ColorSpace), graded in ACEScct, written in "
                         "Linear Rec.709 (sRGB)"),
            std::string::npos)
      << run.out;
  OIIO::ImageBuf out(Path("out.png"));
  ASSERT_TRUE(out.read());
  EXPECT_EQ(out.spec().format, OIIO::TypeUInt8);
  EXPECT_EQ(out.spec().get_string_attribute("oiio:ColorSpace"), "Linear Rec.709 (sRGB)");

  run = Tintora("render " + Path("plate.png") + " " + Path("deep.png") +
                " --working ACEScct --depth 8" + Look);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.out.find("renders at 32 (float)"), std::string::npos) << run.out;
  EXPECT_FALSE(std::filesystem::exists(Path("deep.png")));
}

// A space the config lacks, or a config that cannot be read: one line
// naming it (and listing the spaces), exit status 2, nothing written.
TEST_F(ColourTest, UnknownSpacesAndUnreadableConfigsAreRefused) {
  const std::string plate = Plate(false);
  ASSERT_EQ(RunProgram("echo", "'not a config' > " + Path("bad.ocio")).status, 0);
  struct Case {
    std::string options;
    std::string named;
    bool listsSpaces;
  };
  const Case cases[] = {
      {"--colorspace ACEScgg", "\"ACEScgg\"", true},
      {"--working 'Log C'", "\"Log C\"", true},
      {"--out-colorspace rec2020", "\"rec2020\"", true},
      {"--ocio " + Path("missing.ocio"), Path("missing.ocio"), false},
      {"--ocio " + Path("bad.ocio"), Path("bad.ocio"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const ProgramRun run = Tintora("render " + plate + " " + Path("out.exr") + " " + c.options);
    EXPECT_EQ(ExitCode(run), 2) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    EXPECT_EQ(run.out.rfind("tintora render: ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find(c.named), std::string::npos) << run.out;
    if (c.listsSpaces) {
      EXPECT_NE(run.out.find("ACEScct, Linear Rec.709 (sRGB)"), std::string::npos) << run.out;
    }
    EXPECT_FALSE(std::filesystem::exists(Path("out.exr")));
  }
  // The OCIO variable chooses the config when --ocio does not.
  const ProgramRun run = RunProgram("OCIO=" + Path("bad.ocio") + " " + TINTORA_CLI_PATH,
                                    "render " + plate + " " + Path("out.exr"));
  EXPECT_EQ(ExitCode(run), 2) << run.out;
  EXPECT_NE(run.out.find(Path("bad.ocio")), std::string::npos) << run.out;
}

}  // namespace
