// `tintora lut` with colour management: the LUT applied by OpenColorIO's
// own tool against `tintora render` of the same plate with the same options,
// and the LUTs that cannot carry a conversion refused.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <OpenImageIO/imagebuf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support/run_program.h"

namespace {

const std::string Config = TINTORA_COLOUR_CONFIG;
constexpr const char* Look =
    " --set master.hue=25 --set master.saturation=30 --set reds.lightness=-20";

int ExitCode(const ProgramRun& run) {
  return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
}

std::vector<float> Rgb(const std::string& path) {
  OIIO::ImageBuf image(path);
  EXPECT_TRUE(image.read(0, 0, true, OIIO::TypeFloat)) << path << ": " << image.geterror();
  std::vector<float> values(size_t(image.spec().width) * image.spec().height * 3);
  image.get_pixels(image.roi(), OIIO::TypeFloat, values.data());
  return values;
}

class LutColourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TEST_TMPDIR");
    folder = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") /
             ("lut-colour-" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    if (!HasFailure()) std::filesystem::remove_all(folder);
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }

  // Colours of every hue at every level from `top` / 2^12 up to `top`, greys
  // among them: a scene-linear plate up to 100, or code values up to 1.
  std::string Plate(float top) const {
    constexpr int Width = 64;
    constexpr int Height = 39;
    const std::string path = Path("plate.exr");
    OIIO::ImageBuf plate(OIIO::ImageSpec(Width, Height, 3, OIIO::TypeFloat));
    uint32_t state = 31;
    auto next = [&state] {
      state = state * 1664525u + 1013904223u;
      return float(state >> 8) / float(1 << 24);
    };
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) {
        const float scale = top * std::pow(2.0f, -float(y % 13));
        float rgb[3] = {next() * scale, next() * scale, next() * scale};
        if (x % 8 == 0) rgb[1] = rgb[2] = rgb[0];
        if (x == 1) rgb[0] = rgb[1] = rgb[2] = scale;
        plate.setpixel(x, y, rgb);
      }
    }
    EXPECT_TRUE(plate.write(path)) << plate.geterror();
    return path;
  }

  std::filesystem::path folder;
};

struct LutCase {
  const char* lut;
  const char* colour;  // the colour options, for the LUT and the render alike
  const char* look;
  float top;  // the plate's brightest value
  // |LUT - render| <= relative * level + absolute, per channel, the level
  // being the render's largest channel of the pixel (a conversion to other
  // primaries takes a channel of a saturated colour through 0).
  double relative;
  double absolute;
};

// The LUT is sampled in the working space and interpolated there; the
// conversions around it (ACEScg into ACEScct and back) turn its error in
// code values into an error relative to the linear value: one ACEScct code
// of 1/255 is 4.9% of it. Measured at size 65 on values up to 100 (291 after
// the look): at most 5.6% of the pixel's level in ACEScg, 6.9% in linear
// Rec.709, and near black at most 3e-4.
TEST_F(LutColourTest, LutAppliedByOcioconvertMatchesTheRender) {
  const LutCase cases[] = {
      // Neutral settings: the shaper and its inverse around an identity
      // cube give the plate back within their float rounding.
      {"neutral.clf", " --colorspace ACEScg", "", 100.0f, 5e-6, 1e-7},
      // Scene-linear in, graded in ACEScct (the default), back in ACEScg.
      {"look.clf", " --colorspace ACEScg", Look, 100.0f, 0.07, 3e-4},
      // The same delivered as linear Rec.709.
      {"look.clf", " --colorspace ACEScg --out-colorspace 'Linear Rec.709 (sRGB)'", Look, 100.0f,
       0.08, 3e-4},
      // Code values graded as they are, delivered as ACEScg: no shaper, the
      // conversion out baked into the values of the cube.
      {"look.cube", " --colorspace sRGB --out-colorspace ACEScg", Look, 1.0f, 0.07, 3e-4},
  };
  for (const LutCase& c : cases) {
    SCOPED_TRACE(std::string(c.lut) + c.colour);
    const std::string plate = Plate(c.top);
    const std::string options = " --ocio " + Config + c.colour + c.look;
    ProgramRun run = Tintora("lut -o " + Path(c.lut) + options);
    ASSERT_EQ(run.status, 0) << run.out;
    run = Tintora("render " + plate + " " + Path("render.exr") + options);
    ASSERT_EQ(run.status, 0) << run.out;
    run = RunProgram("ocioconvert", "--lut " + Path(c.lut) + " " + plate + " " + Path("lut.exr"));
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<float> want = Rgb(Path("render.exr"));
    const std::vector<float> got = Rgb(Path("lut.exr"));
    ASSERT_EQ(got.size(), want.size());
    double worst = 0;     // of the bound
    double relative = 0;  // of the pixel's level, on pixels above 0.01
    float brightest = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      const size_t pixel = i - i % 3;
      const double level =
          std::max({std::fabs(double(want[pixel])), std::fabs(double(want[pixel + 1])),
                    std::fabs(double(want[pixel + 2]))});
      const double error = std::fabs(double(got[i]) - double(want[i]));
      const double bound = c.relative * level + c.absolute;
      worst = std::max(worst, error / bound);
      if (level > 0.01) relative = std::max(relative, error / level);
      brightest = std::max(brightest, want[i]);
      ASSERT_LE(error, bound) << "value " << i << ": LUT " << got[i] << ", render " << want[i];
    }
    std::printf(
        "%s%s: worst error %.2f of the bound, %.3g of the pixel's level (render up to %g)\n", c.lut,
        c.colour, worst, relative, brightest);
  }
}

// A LUT without room for the conversion into the working space, or sampled
// at a depth a conversion cannot render at, is refused before anything is
// written: one line naming the space, exit status 2.
TEST_F(LutColourTest, LutsThatCannotHoldTheConversionAreRefused) {
  struct Refused {
    const char* lut;
    const char* options;
    const char* says;
  } const cases[] = {
      {"look.cube", " --colorspace ACEScg", "cannot convert ACEScg into the working space ACEScct"},
      {"look.spi3d", " --colorspace ACEScg --working ACEScg", "working space ACEScg holds values"},
      {"look.spi3d", " --colorspace 'ARRI LogC EI800 AWG' --working ACEScct",
       "cannot convert ARRI LogC EI800 AWG into the working space ACEScct"},
      {"look.clf", " --colorspace ACEScg --depth 16", "a conversion renders at 32 bits"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(std::string(c.lut) + c.options);
    const ProgramRun run = Tintora("lut -o " + Path(c.lut) + " --ocio " + Config + c.options);
    EXPECT_EQ(ExitCode(run), 2) << run.out;
    EXPECT_NE(run.out.find("tintora lut: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    EXPECT_FALSE(std::filesystem::exists(Path(c.lut)));
  }
}

// Where nothing converts, the LUT is byte for byte the one made without
// colour management (a CLF file's description adds the colour options).
TEST_F(LutColourTest, NothingConvertingWritesTheUnmanagedBytes) {
  for (const char* lut : {"look.cube", "look.spi3d"}) {
    SCOPED_TRACE(lut);
    ProgramRun run = Tintora("lut --size 9 -o " + Path(std::string("plain-") + lut) + Look);
    ASSERT_EQ(run.status, 0) << run.out;
    run =
        Tintora("lut --size 9 -o " + Path(lut) + " --ocio " + Config + " --colorspace sRGB" + Look);
    ASSERT_EQ(run.status, 0) << run.out;
    run = RunProgram("cmp", Path(std::string("plain-") + lut) + " " + Path(lut));
    EXPECT_EQ(run.status, 0) << run.out;
  }
}

}  // namespace
