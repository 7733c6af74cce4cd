// A LUT sampled at 8 or 16 bits, applied by ffmpeg (which truncates to whole
// codes) and OpenColorIO (which rounds) to a PNG of that depth, against
// `tintora render` of the same PNG: the same code at every grid colour, and a
// measured error between them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/images/image_io.h"
#include "test_support/run_program.h"

namespace {

using tintora::host::OwnedWorld;

constexpr int32_t RandomRows = 24;

bool Installed(const std::string& tool) {
  return RunProgram("command -v", tool + " >/dev/null").status == 0;
}

// Every grid colour once (the first `size` rows, red fastest), then rows of
// colours between them, greys and the cube's faces among them. A float world
// holding codes / max exactly, for an integer file of `max` codes.
OwnedWorld TestImage(int32_t size, uint32_t max) {
  const int32_t width = size * size;
  const uint32_t step = max / uint32_t(size - 1);
  OwnedWorld world;
  EXPECT_EQ(
      OwnedWorld::Make(width, size + RandomRows, tintora::host::PixelFormatForBits(32), world), 0);
  const auto value = [max](uint32_t code) { return float(code) / float(max); };
  uint32_t state = 2718;
  const auto next = [&state, max] {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % (max + 1);
  };
  for (int32_t y = 0; y < size + RandomRows; ++y) {
    PixelFloat* row = world.Row<PixelFloat>(y);
    for (int32_t x = 0; x < width; ++x) {
      if (y < size) {
        row[x] = PixelFloat{1.0f, value(uint32_t(x % size) * step),
                            value(uint32_t(x / size) * step), value(uint32_t(y) * step)};
        continue;
      }
      row[x] = PixelFloat{1.0f, value(next()), value(next()), value(next())};
      if (x % 16 == 0) row[x].green = row[x].blue = row[x].red;
      if (y % 8 == 0) row[x].blue = float(x % 2);
    }
  }
  return world;
}

struct DepthCase {
  const char* name;
  int32_t depth;
  int32_t size;
  const char* sets;
  // Between grid colours, in codes of the depth.
  double maxBound;
  double meanBound;
};

class LutDepthTest : public ::testing::TestWithParam<DepthCase> {
 protected:
  void SetUp() override {
    const DepthCase& c = GetParam();
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    folder = std::filesystem::path(::testing::TempDir()) / ("tintora_lut_depth_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    max = c.depth == 8 ? 255 : 65535;
    image = TestImage(c.size, max);
    tintora::host::WriteImageOptions write;
    write.depth = c.depth;
    ASSERT_EQ(tintora::host::WriteImage(*image.record(), Path("in.png"), write), "");
    const std::string look =
        " --depth " + std::to_string(c.depth) + " --size " + std::to_string(c.size) + " " + c.sets;
    ProgramRun lut = Tintora("lut -o " + Path("look.cube") + look);
    ASSERT_EQ(lut.status, 0) << lut.out;
    ProgramRun render =
        Tintora("render " + Path("in.png") + " " + Path("render.png") + " " + c.sets);
    ASSERT_EQ(render.status, 0) << render.out;
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }

  // The reader's file against the render: exact at the grid colours, within
  // the case's bounds between them.
  void Check(const char* reader, const std::string& file) {
    const DepthCase& c = GetParam();
    // Read as floats, code / max, so the codes come back exactly.
    tintora::host::ReadImageOptions read;
    read.depth = 32;
    tintora::host::ImageReadResult want = tintora::host::ReadImage(Path("render.png"), read);
    ASSERT_EQ(want.error, "");
    tintora::host::ImageReadResult got = tintora::host::ReadImage(file, read);
    ASSERT_EQ(got.error, "");
    ASSERT_EQ(got.info.width, want.info.width);
    ASSERT_EQ(got.info.height, want.info.height);
    const uint32_t scale = max;
    const auto code = [scale](float value) { return int64_t(std::lround(double(value) * scale)); };

    int64_t gridWrong = 0, moved = 0, worst = 0, sum = 0, count = 0;
    for (int32_t y = 0; y < want.info.height; ++y) {
      for (int32_t x = 0; x < want.info.width; ++x) {
        const PixelFloat& w = want.world.Row<PixelFloat>(y)[x];
        const PixelFloat& g = got.world.Row<PixelFloat>(y)[x];
        const PixelFloat& in = image.Row<PixelFloat>(y)[x];
        for (float PixelFloat::*channel :
             {&PixelFloat::red, &PixelFloat::green, &PixelFloat::blue}) {
          const int64_t error = std::abs(code(g.*channel) - code(w.*channel));
          if (code(w.*channel) != code(in.*channel)) ++moved;
          if (y < c.size) {
            if (error != 0 && ++gridWrong <= 5) {
              ADD_FAILURE() << reader << ", grid colour at x " << x << ", y " << y << ": "
                            << code(g.*channel) << ", the render " << code(w.*channel);
            }
            continue;
          }
          worst = std::max(worst, error);
          sum += error;
          ++count;
        }
      }
    }
    EXPECT_EQ(gridWrong, 0) << reader;
    // The look changed colours, so an identity LUT would not pass.
    EXPECT_GT(moved, 0);
    const double mean = double(sum) / double(count);
    std::printf(
        "%s, %s: %d-bit LUT of size %d, between grid colours max error %lld codes, "
        "mean %.3f\n",
        reader, c.name, c.depth, c.size, static_cast<long long>(worst), mean);
    EXPECT_LE(double(worst), c.maxBound) << reader;
    EXPECT_LE(mean, c.meanBound) << reader;
  }

  std::filesystem::path folder;
  uint32_t max = 0;
  OwnedWorld image;
};

// ffmpeg truncates its results to whole codes.
TEST_P(LutDepthTest, Ffmpeg) {
  if (!Installed("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed: no reader to check with";
  // The output kept at the input's depth: ffmpeg writes 8-bit PNG files
  // unless told.
  const std::string format = GetParam().depth == 8 ? "rgba" : "rgba64be";
  ProgramRun ffmpeg = RunProgram(
      "ffmpeg", "-v error -i " + Path("in.png") + " -vf lut3d=file=" + Path("look.cube") +
                    ":interp=tetrahedral -pix_fmt " + format + " -y " + Path("ffmpeg.png"));
  ASSERT_EQ(ffmpeg.status, 0) << ffmpeg.out;
  Check("ffmpeg", Path("ffmpeg.png"));
}

// OpenColorIO rounds its results to the nearest code.
TEST_P(LutDepthTest, OpenColorIo) {
  if (!Installed("ocioconvert")) {
    GTEST_SKIP() << "ocioconvert (opencolorio-tools) is not installed: no reader to check with";
  }
  ProgramRun run = RunProgram(
      "ocioconvert", "--lut " + Path("look.cube") + " " + Path("in.png") + " " + Path("ocio.png"));
  ASSERT_EQ(run.status, 0) << run.out;
  Check("OpenColorIO", Path("ocio.png"));
}

// Between grid colours the integer kernels' own steps and the readers'
// rounding to whole codes add to the interpolation's error. Measured on this
// image, the same within a code for both readers: at 8 bits and size 52 at
// most 4 codes (mean 0.28 and 0.21), at size 18 10 codes (mean 0.48); at 16
// bits and size 52 508 and 976 codes (2.0/255 and 3.8/255, mean 9.7 and
// 15.3). The bounds leave a little room.
constexpr const char* Ranges =
    "--set reds.hue=30 --set reds.saturation=40 --set blues.hue=-40 "
    "--set blues.lightness=-30 --set greens.saturation=-60 --set greens.hue=25";
constexpr const char* Saturation = "--set master.saturation=60 --set master.lightness=-10";
INSTANTIATE_TEST_SUITE_P(Looks, LutDepthTest,
                         ::testing::Values(DepthCase{"saturation_8", 8, 52, Saturation, 5, 0.35},
                                           DepthCase{"ranges_8", 8, 52, Ranges, 5, 0.25},
                                           DepthCase{"ranges_8_size_18", 8, 18, Ranges, 12, 0.6},
                                           DepthCase{"saturation_16", 16, 52, Saturation, 640, 12},
                                           DepthCase{"ranges_16", 16, 52, Ranges, 1150, 18}),
                         [](const ::testing::TestParamInfo<DepthCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
