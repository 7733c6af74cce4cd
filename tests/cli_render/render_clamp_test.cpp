// `tintora render --clamp`: float results held to 0..1 after the effect,
// everything inside left as the effect made it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "runtime/core/alpha_mode.h"
#include "runtime/images/image_io.h"
#include "test_support/run_program.h"

namespace {

using tintora::host::OwnedWorld;

class RenderClampTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::path(::testing::TempDir()) /
             ("tintora_clamp_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }
  void Render(const std::string& in, const std::string& out, const std::string& options) {
    ProgramRun run =
        Tintora("render " + Path(in) + " " + Path(out) + " " + Look + " --working raw " + options);
    ASSERT_EQ(run.status, 0) << run.out;
  }

  // Saturation beyond the cube in float, and lighter reds.
  static constexpr const char* Look =
      "--set master.saturation=80 --set reds.lightness=40 --set blues.hue=30";
  std::filesystem::path folder;
};

// Colours over the cube and beyond it (negative, above 1, a NaN), alpha too.
OwnedWorld FloatSample() {
  constexpr int32_t Width = 40, Height = 12;
  OwnedWorld world;
  EXPECT_EQ(OwnedWorld::Make(Width, Height, tintora::host::PixelFormatForBits(32), world), 0);
  for (int32_t y = 0; y < Height; ++y) {
    for (int32_t x = 0; x < Width; ++x) {
      world.Row<PixelFloat>(y)[x] = PixelFloat{float(x % 5) / 4.0f, float(x) / 30.0f - 0.1f,
                                               float(y) / 11.0f, float((x * y) % 17) / 16.0f};
    }
  }
  world.Row<PixelFloat>(3)[7].green = std::numeric_limits<float>::quiet_NaN();
  world.Row<PixelFloat>(4)[9].alpha = 1.5f;
  return world;
}

float Clamped(float value) {
  if (!(value > 0.0f)) return 0.0f;
  return value < 1.0f ? value : 1.0f;
}

// The sample written as `path` at `depth` bits.
void WriteSample(const std::string& path, int32_t depth) {
  OwnedWorld input = FloatSample();
  tintora::host::WriteImageOptions write;
  write.depth = depth;
  ASSERT_EQ(tintora::host::WriteImage(*input.record(), path, write), "");
}

// A file's values as stored, alpha taken as straight whatever the header says.
tintora::host::ImageReadResult ReadStored(const std::string& path) {
  tintora::host::ReadImageOptions stored;
  stored.alpha = tintora::host::AlphaMode::Straight;
  return tintora::host::ReadImage(path, stored);
}

TEST_F(RenderClampTest, FloatResultsStayInTheCubeAndTheRestIsUnchanged) {
  WriteSample(Path("in.exr"), 32);
  // As stored, so that what the effect made is what is compared.
  Render("in.exr", "free.exr", "--alpha straight");
  Render("in.exr", "clamped.exr", "--alpha straight --clamp");
  tintora::host::ImageReadResult free = ReadStored(Path("free.exr"));
  tintora::host::ImageReadResult clamped = ReadStored(Path("clamped.exr"));
  ASSERT_EQ(free.error, "");
  ASSERT_EQ(clamped.error, "");
  int32_t outside = 0;
  for (int32_t y = 0; y < free.info.height; ++y) {
    for (int32_t x = 0; x < free.info.width; ++x) {
      const PixelFloat& f = free.world.Row<PixelFloat>(y)[x];
      const PixelFloat& c = clamped.world.Row<PixelFloat>(y)[x];
      for (float PixelFloat::*channel : {&PixelFloat::red, &PixelFloat::green, &PixelFloat::blue}) {
        const float before = f.*channel;
        if (!(before >= 0.0f && before <= 1.0f)) ++outside;
        // Bit for bit: inside values are the effect's own.
        const float want = Clamped(before);
        EXPECT_EQ(std::memcmp(&(c.*channel), &want, sizeof(float)), 0)
            << "x " << x << ", y " << y << ": " << c.*channel << " for " << before;
      }
      EXPECT_EQ(std::memcmp(&c.alpha, &f.alpha, sizeof(float)), 0) << "alpha at x " << x;
    }
  }
  // The look and the input took colours outside, so the clamp was at work.
  EXPECT_GT(outside, 20);
}

// Premultiplied colour is clamped as it is stored, so every value written is
// in range: pixels of alpha 0, which keep their stored colour, and alpha
// above 1 included.
TEST_F(RenderClampTest, PremultipliedFilesAreInRangeAsStored) {
  WriteSample(Path("in.exr"), 32);
  Render("in.exr", "clamped.exr", "--alpha premultiplied --clamp");
  tintora::host::ImageReadResult clamped = ReadStored(Path("clamped.exr"));
  ASSERT_EQ(clamped.error, "");
  for (int32_t y = 0; y < clamped.info.height; ++y) {
    for (int32_t x = 0; x < clamped.info.width; ++x) {
      const PixelFloat& c = clamped.world.Row<PixelFloat>(y)[x];
      for (float value : {c.red, c.green, c.blue}) {
        EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << "x " << x << ", y " << y << ": " << value;
      }
    }
  }
}

// Integer results are in range by nature: --clamp leaves an 8-bit file's
// pixels as they were, byte for byte (only the history, which names the
// options, tells the files apart).
TEST_F(RenderClampTest, IntegerRendersAreUnchanged) {
  WriteSample(Path("in.png"), 8);
  Render("in.png", "free.png", "");
  Render("in.png", "clamped.png", "--clamp");
  tintora::host::ImageReadResult free = tintora::host::ReadImage(Path("free.png"));
  tintora::host::ImageReadResult clamped = tintora::host::ReadImage(Path("clamped.png"));
  ASSERT_EQ(free.error, "");
  ASSERT_EQ(clamped.error, "");
  ASSERT_EQ(free.info.height, clamped.info.height);
  const size_t rowSize = static_cast<size_t>(free.info.width) * sizeof(Pixel8);
  for (int32_t y = 0; y < free.info.height; ++y) {
    EXPECT_EQ(std::memcmp(free.world.Row<Pixel8>(y), clamped.world.Row<Pixel8>(y), rowSize), 0)
        << "row " << y;
  }
}

}  // namespace
