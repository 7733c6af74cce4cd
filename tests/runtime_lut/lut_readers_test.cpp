// LUTs written by `tintora lut`, applied by colour tools with tetrahedral
// interpolation, against `tintora render` of the same float image.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/images/image_io.h"
#include "test_support/run_program.h"

namespace {

using tintora::host::OwnedWorld;

constexpr int32_t Width = 96;
constexpr int32_t Height = 64;

bool Installed(const std::string& tool) {
  return RunProgram("command -v", tool + " >/dev/null").status == 0;
}

// Colours over the whole cube, greys and the cube's edges among them.
OwnedWorld TestImage() {
  OwnedWorld world;
  EXPECT_EQ(OwnedWorld::Make(Width, Height, tintora::host::PixelFormatForBits(32), world), 0);
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1 << 24);
  };
  for (int32_t y = 0; y < Height; ++y) {
    for (int32_t x = 0; x < Width; ++x) {
      PixelFloat p{1.0f, next(), next(), next()};
      if (x % 16 == 0) p.green = p.blue = p.red;
      if (y % 16 == 0) p.blue = float(x % 2);
      world.Row<PixelFloat>(y)[x] = p;
    }
  }
  return world;
}

// ffmpeg's planar float video: the green, blue and red planes in turn.
std::vector<float> Planes(OwnedWorld& world) {
  std::vector<float> planes;
  for (float PixelFloat::*channel : {&PixelFloat::green, &PixelFloat::blue, &PixelFloat::red}) {
    for (int32_t y = 0; y < Height; ++y) {
      for (int32_t x = 0; x < Width; ++x) planes.push_back(world.Row<PixelFloat>(y)[x].*channel);
    }
  }
  return planes;
}

struct Errors {
  double max = 0;
  double mean = 0;
};

// Per channel, against the render; `colour(x, y, c)` is the reader's value.
template <class Colour>
Errors Compare(OwnedWorld& render, Colour colour) {
  Errors errors;
  double sum = 0;
  for (int32_t y = 0; y < Height; ++y) {
    for (int32_t x = 0; x < Width; ++x) {
      const PixelFloat& p = render.Row<PixelFloat>(y)[x];
      const float want[3] = {p.red, p.green, p.blue};
      for (int32_t c = 0; c < 3; ++c) {
        const double error = std::fabs(double(colour(x, y, c)) - double(want[c]));
        errors.max = std::max(errors.max, error);
        sum += error;
      }
    }
  }
  errors.mean = sum / (3.0 * Width * Height);
  return errors;
}

struct LookCase {
  const char* name;
  const char* sets;
  // Per channel, for both readers at size 65 (1.0 is full intensity).
  double maxBound;
  double meanBound;
};

class LutReaderTest : public ::testing::TestWithParam<LookCase> {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    folder = std::filesystem::path(::testing::TempDir()) / ("tintora_lut_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    image = TestImage();
    tintora::host::WriteImageOptions options;
    options.depth = 32;
    ASSERT_EQ(tintora::host::WriteImage(*image.record(), Path("in.exr"), options), "");
    const LookCase& c = GetParam();
    ProgramRun lut = Tintora("lut -o " + Path("look.cube") + " " + c.sets);
    ASSERT_EQ(lut.status, 0) << lut.out;
    ProgramRun render =
        Tintora("render " + Path("in.exr") + " " + Path("out.exr") + " --working raw " + c.sets);
    ASSERT_EQ(render.status, 0) << render.out;
    tintora::host::ImageReadResult read = tintora::host::ReadImage(Path("out.exr"));
    ASSERT_EQ(read.error, "");
    rendered = std::move(read.world);
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }

  void Check(const char* reader, const Errors& errors) const {
    const LookCase& c = GetParam();
    std::printf("%s, %s: max error %.3g (%.3f/255), mean %.3g (%.4f/255)\n", reader, c.name,
                errors.max, errors.max * 255, errors.mean, errors.mean * 255);
    EXPECT_LE(errors.max, c.maxBound) << reader;
    EXPECT_LE(errors.mean, c.meanBound) << reader;
  }

  std::filesystem::path folder;
  OwnedWorld image;
  OwnedWorld rendered;
};

TEST_P(LutReaderTest, FfmpegTetrahedral) {
  if (!Installed("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed: no reader to check with";
  const std::vector<float> planes = Planes(image);
  {
    std::ofstream raw(Path("in.raw"), std::ios::binary);
    raw.write(reinterpret_cast<const char*>(planes.data()), std::streamsize(planes.size() * 4));
  }
  const std::string size = std::to_string(Width) + "x" + std::to_string(Height);
  ProgramRun run = RunProgram(
      "ffmpeg", "-v error -f rawvideo -pix_fmt gbrpf32le -s " + size + " -i " + Path("in.raw") +
                    " -vf lut3d=file=" + Path("look.cube") +
                    ":interp=tetrahedral -f rawvideo -pix_fmt gbrpf32le -y " + Path("out.raw"));
  ASSERT_EQ(run.status, 0) << run.out;
  std::vector<float> out(planes.size());
  std::ifstream raw(Path("out.raw"), std::ios::binary);
  raw.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size() * 4));
  ASSERT_EQ(raw.gcount(), std::streamsize(out.size() * 4));
  // Planes G, B, R; the colour index c is R, G, B.
  const int32_t plane[3] = {2, 0, 1};
  Check("ffmpeg", Compare(rendered, [&](int32_t x, int32_t y, int32_t c) {
          return out[size_t(plane[c]) * Width * Height + size_t(y) * Width + size_t(x)];
        }));
}

TEST_P(LutReaderTest, OpenColorIo) {
  if (!Installed("ocioconvert")) {
    GTEST_SKIP() << "ocioconvert (opencolorio-tools) is not installed: no reader to check with";
  }
  ProgramRun run = RunProgram(
      "ocioconvert", "--lut " + Path("look.cube") + " " + Path("in.exr") + " " + Path("ocio.exr"));
  ASSERT_EQ(run.status, 0) << run.out;
  tintora::host::ImageReadResult read = tintora::host::ReadImage(Path("ocio.exr"));
  ASSERT_EQ(read.error, "");
  Check("OpenColorIO", Compare(rendered, [&](int32_t x, int32_t y, int32_t c) {
          const PixelFloat& p = read.world.Row<PixelFloat>(y)[x];
          return c == 0 ? p.red : c == 1 ? p.green : p.blue;
        }));
}

// The same look as .spi3d and as .clf reads as the same LUT, value for value:
// OpenColorIO applies each with its tetrahedral interpolation of 32-bit float
// values read back exactly, so the images match bit for bit.
TEST_P(LutReaderTest, OpenColorIoReadsTheOtherFormatsAsTheCube) {
  if (!Installed("ocioconvert")) {
    GTEST_SKIP() << "ocioconvert (opencolorio-tools) is not installed: no reader to check with";
  }
  const std::vector<std::string> names = {"look.cube", "look.spi3d", "look.clf"};
  for (const std::string& name : names) {
    if (name != "look.cube") {
      ProgramRun lut = Tintora("lut -o " + Path(name) + " " + GetParam().sets);
      ASSERT_EQ(lut.status, 0) << lut.out;
    }
    ProgramRun run = RunProgram(
        "ocioconvert", "--lut " + Path(name) + " " + Path("in.exr") + " " + Path(name + ".exr"));
    ASSERT_EQ(run.status, 0) << run.out;
  }
  tintora::host::ImageReadResult cube = tintora::host::ReadImage(Path("look.cube.exr"));
  ASSERT_EQ(cube.error, "");
  for (size_t i = 1; i < names.size(); ++i) {
    tintora::host::ImageReadResult other = tintora::host::ReadImage(Path(names[i] + ".exr"));
    ASSERT_EQ(other.error, "") << names[i];
    for (int32_t y = 0; y < Height; ++y) {
      ASSERT_EQ(std::memcmp(cube.world.RowBytes(y), other.world.RowBytes(y),
                            size_t(Width) * sizeof(PixelFloat)),
                0)
          << names[i] << ", row " << y;
    }
  }
}

// Saturation, lightness and a turn by a third of the circle are linear
// within each tetrahedron of the grid, so the readers give the render within
// their own float rounding (a few units in the last place; 4e-6 is a quarter
// of a 16-bit step). Other hue turns and moved ranges bend between grid
// points: measured at 0.82/255 and 2.34/255 at most on this image.
constexpr double Step8 = 1.0 / 255;
INSTANTIATE_TEST_SUITE_P(
    Looks, LutReaderTest,
    ::testing::Values(
        LookCase{"saturation_lightness", "--set master.saturation=-35 --set master.lightness=20",
                 4e-6, 1e-6},
        LookCase{"hue_120",
                 "--set master.hue=120 --set master.saturation=25 --set master.lightness=-15", 4e-6,
                 1e-6},
        LookCase{"hue_45", "--set master.hue=45", 1.0 * Step8, 0.02 * Step8},
        LookCase{"ranges",
                 "--set reds.hue=30 --set reds.saturation=40 --set blues.hue=-40 "
                 "--set blues.lightness=-30 --set greens.saturation=-60 --set greens.hue=25",
                 3.5 * Step8, 0.1 * Step8}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

}  // namespace
