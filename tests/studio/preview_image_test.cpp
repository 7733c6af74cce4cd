/*
 * Checks the steps that turn a rendered world into a picture for display: choosing the preview
 * size, scaling, cropping, converting to 8-bit RGBA, comparing two pictures and encoding a PNG.
 * Most tests fill a tiny world by hand, run one step and compare it with values worked out on
 * paper. Worlds store a pixel as alpha, red, green, blue and Rgba8Image as red, green, blue,
 * alpha, so the first number of a Pixel16 initialiser comes back as the fourth byte. Full scale is
 * 32768 for 16-bit channels and 1.0 for float ones. Steps that return a string return an empty one
 * on success.
 */
#include "studio/preview_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "runtime/colour/colour_config.h"
#include "runtime/images/image_io.h"

namespace tintora::studio {
namespace {

TEST(PreviewImageTest, PreviewSizeKeepsTheShapeAndNeverEnlarges) {
  // The longer side becomes 512 and the other follows: 480 * 512 / 720 = 341.33. The last case
  // shows rounding to nearest, as 1000 * 100 / 1001 = 99.9 gives 100, and 4000 x 3 would give
  // 0.38, which is raised to 1.
  const struct {
    int32_t width, height, side, expectWidth, expectHeight;
  } cases[] = {
      {720, 480, 512, 512, 341},  // 341.33
      {480, 720, 512, 341, 512},   {512, 512, 512, 512, 512},
      {100, 50, 512, 100, 50},     {4000, 3, 512, 512, 1},  // a side never drops to 0
      {1001, 1000, 100, 100, 100},
  };
  for (const auto& c : cases) {
    int32_t width = 0;
    int32_t height = 0;
    PreviewSize(c.width, c.height, c.side, &width, &height);
    EXPECT_EQ(width, c.expectWidth) << c.width << "x" << c.height;
    EXPECT_EQ(height, c.expectHeight) << c.width << "x" << c.height;
  }
}

// Make returns 0 on success. A gtest ASSERT cannot stand in a function that returns a value, so a
// failure is recorded and the world is returned all the same.
host::OwnedWorld MakeWorld(int32_t width, int32_t height, int32_t bits) {
  host::OwnedWorld world;
  EXPECT_EQ(host::OwnedWorld::Make(width, height, host::PixelFormatForBits(bits), world), 0);
  return world;
}

TEST(PreviewImageTest, AFittingImageIsCopiedExactly) {
  host::OwnedWorld source = MakeWorld(3, 2, 16);
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 3; ++x) {
      // Red differs for every pixel and blue for every column, so swapped rows or columns would
      // show up in the comparison.
      source.Row<Pixel16>(y)[x] = Pixel16{32768, uint16_t(x * 1000 + y), 7, uint16_t(32768 - x)};
    }
  }
  host::OwnedWorld scaled;
  ASSERT_EQ(ScaleWorld(*source.record(), 512, &scaled), "");
  ASSERT_EQ(scaled.record()->pixelFormat, source.record()->pixelFormat);
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 3; ++x) {
      const Pixel16 p = scaled.Row<Pixel16>(y)[x];
      EXPECT_EQ(p.red, x * 1000 + y);
      EXPECT_EQ(p.blue, 32768 - x);
    }
  }
}

TEST(PreviewImageTest, ALargerImageIsAveragedWithinItsRange) {
  // Full-scale 16-bit white next to black: the average stays inside 0..32768.
  host::OwnedWorld source = MakeWorld(8, 4, 16);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      // White and black columns alternate, so each 2 x 2 block holds two of each: 2 * 32768 / 4 =
      // 16384. The two white ones already add up to 65536, one more than a uint16_t holds, so the
      // sum needs a wider type.
      const uint16_t v = x % 2 == 0 ? 32768 : 0;
      source.Row<Pixel16>(y)[x] = Pixel16{32768, v, v, v};
    }
  }
  host::OwnedWorld scaled;
  ASSERT_EQ(ScaleWorld(*source.record(), 4, &scaled), "");
  ASSERT_EQ(scaled.record()->width, 4);
  ASSERT_EQ(scaled.record()->height, 2);
  for (int32_t x = 0; x < 4; ++x) {
    const Pixel16 p = scaled.Row<Pixel16>(0)[x];
    EXPECT_EQ(p.alpha, 32768);
    EXPECT_EQ(p.red, 16384);
  }
  // A record without pixels gives an error.
  EXPECT_NE(ScaleWorld(EffectWorld{}, 4, &scaled), "");
}

TEST(PreviewImageTest, DeepPixelsRoundToTheNearest8BitStep) {
  host::OwnedWorld deep = MakeWorld(4, 1, 16);
  deep.Row<Pixel16>(0)[0] = Pixel16{32768, 0, 64, 65};  // 64/128.5 rounds down, 65 up
  // One 8-bit step is 32768 / 255 = 128.5. Alpha 16384 is 127.5 steps and rounds up to 128, 40000
  // lies above full scale and is clamped to 255, and 128 is just under one step and gives 1.
  deep.Row<Pixel16>(0)[1] = Pixel16{16384, 32768, 40000, 128};
  host::OwnedWorld floats = MakeWorld(2, 1, 32);
  floats.Row<PixelFloat>(0)[0] = PixelFloat{1.0f, -0.5f, 0.5f, 2.0f};
  // NaN has to come out as 0: converting it straight to an integer is undefined in C++. 0.999 *
  // 255 = 254.7 rounds to 255.
  floats.Row<PixelFloat>(0)[1] = PixelFloat{0.0f, 1.0f / 255, 0.0f / 0.0f, 0.999f};

  const Rgba8Image fromDeep = ToRgba8(*deep.record());
  const std::vector<uint8_t> deepExpected = {0, 0, 1, 255, 255, 255, 1, 128};
  // Two of the four pixels were set above, so the comparison stops after their 8 bytes.
  EXPECT_EQ(std::vector<uint8_t>(fromDeep.pixels.begin(), fromDeep.pixels.begin() + 8),
            deepExpected);
  const Rgba8Image fromFloat = ToRgba8(*floats.record());
  const std::vector<uint8_t> floatExpected = {0, 128, 255, 255, 1, 0, 255, 0};
  EXPECT_EQ(fromFloat.pixels, floatExpected);
}

TEST(PreviewImageTest, ARegionIsCroppedAndAveragedInWholeBlocks) {
  // 5x3 8-bit pixels whose red is 10 * x + y; green 0/1 alternates so that
  // the mean of 1, 0, 1, 0 is 0.5 and rounds up.
  host::OwnedWorld source = MakeWorld(5, 3, 8);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 5; ++x) {
      source.Row<Pixel8>(y)[x] = Pixel8{255, uint8_t(10 * x + y), uint8_t((x + y + 1) % 2), 0};
    }
  }
  // A region is x, y, width, height and scale, the side of the square block averaged into one
  // pixel. Width 3 at scale 2 gives two columns, the second one source pixel wide, and its mean is
  // taken over the pixels it has: (40 + 41) / 2 = 40.5 gives 41.
  const struct {
    Region region;
    int32_t width, height;
    std::vector<uint8_t> reds, greens;
  } cases[] = {
      {{1, 1, 2, 1, 1}, 2, 1, {11, 21}, {1, 0}},                // 100 %: the pixels themselves
      {{0, 0, 4, 2, 2}, 2, 1, {6, 26}, {1, 1}},                 // (0+1+10+11)/4 = 5.5 rounds to 6
      {{2, 0, 3, 3, 2}, 2, 2, {26, 41, 27, 42}, {1, 1, 1, 1}},  // smaller blocks at the edges
  };
  for (const auto& c : cases) {
    host::OwnedWorld cropped;
    ASSERT_EQ(CropWorld(*source.record(), c.region, &cropped), "");
    ASSERT_EQ(cropped.record()->width, c.width);
    ASSERT_EQ(cropped.record()->height, c.height);
    std::vector<uint8_t> reds;
    std::vector<uint8_t> greens;
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) {
        reds.push_back(cropped.Row<Pixel8>(y)[x].red);
        greens.push_back(cropped.Row<Pixel8>(y)[x].green);
        EXPECT_EQ(cropped.Row<Pixel8>(y)[x].alpha, 255);
      }
    }
    EXPECT_EQ(reds, c.reds) << c.region.x << "," << c.region.y << " scale " << c.region.scale;
    EXPECT_EQ(greens, c.greens) << c.region.x << "," << c.region.y << " scale " << c.region.scale;
  }
  host::OwnedWorld refused;
  // The first region ends one column past the width of 5; others start before the picture, are
  // empty, or have a scale of 0 or 65. In the last, x + width does not fit in an int32_t, so a
  // bounds check that adds them in 32 bits could wrap to a negative end and let it through.
  for (const Region& bad :
       {Region{4, 0, 2, 1, 1}, Region{-1, 0, 1, 1, 1}, Region{0, 0, 0, 1, 1}, Region{0, 0, 1, 1, 0},
        Region{0, 0, 1, 1, 65}, Region{2147483647, 0, 2, 1, 1}}) {
    EXPECT_NE(CropWorld(*source.record(), bad, &refused), "") << bad.x << "," << bad.width;
  }
}

TEST(PreviewImageTest, FloatPixelsAreShownThroughTheDisplayViewWithExposure) {
  const host::ColourConfig::Opened opened = host::ColourConfig::Open(TINTORA_COLOUR_CONFIG);
  ASSERT_NE(opened.config, nullptr) << opened.error;
  host::OwnedWorld floats = MakeWorld(3, 1, 32);
  // The three pixels cover ordinary values, a very dark and an over-bright one, and a negative and
  // a NaN, which must both end as 0 under every view below.
  floats.Row<PixelFloat>(0)[0] = PixelFloat{0.5f, 0.25f, 0.5f, 0.0f};
  floats.Row<PixelFloat>(0)[1] = PixelFloat{1.0f, 0.001f, 0.18f, 4.0f};
  floats.Row<PixelFloat>(0)[2] = PixelFloat{1.0f, -1.0f, 0.0f / 0.0f, 1.0f};
  // Linear Rec.709 values on the sRGB display without a tone curve are the
  // sRGB encoding of the values; the Raw view shows them as they are. The
  // bytes are those of the piecewise sRGB curve computed in double
  // precision: the library's float arithmetic lands on the same steps.
  const struct {
    double stops;
    const char* view;
    std::vector<uint8_t> expected;
  } cases[] = {
      {0.0, "Raw", {64, 128, 0, 128, 0, 46, 255, 255, 0, 0, 255, 255}},
      {1.0, "Raw", {128, 255, 0, 128, 1, 92, 255, 255, 0, 0, 255, 255}},  // alpha unchanged
      {0.0, "Un-tone-mapped", {137, 188, 0, 128, 3, 118, 255, 255, 0, 0, 255, 255}},
      {-2.0, "Un-tone-mapped", {71, 99, 0, 128, 1, 60, 255, 255, 0, 0, 137, 255}},
  };
  for (const auto& c : cases) {
    std::shared_ptr<const host::ColourProcessor> view;
    ASSERT_EQ(opened.config->DisplayProcessor("Linear Rec.709 (sRGB)", "sRGB - Display", c.view,
                                              c.stops, &view),
              "");
    EXPECT_EQ(ToRgba8(*floats.record(), view.get()).pixels, c.expected)
        << c.stops << " stops, " << c.view;
  }
  // 16-bit channels go through the view as the 0..1 values they stand for;
  // their alpha is shown as it is.
  host::OwnedWorld halves = MakeWorld(1, 1, 16);
  // Red and alpha hold the same half value, which tells their paths apart: red comes out encoded
  // as 188, alpha as plain 128.
  halves.Row<Pixel16>(0)[0] = Pixel16{16384, 16384, 0, 32768};
  std::shared_ptr<const host::ColourProcessor> untoned;
  ASSERT_EQ(opened.config->DisplayProcessor("Linear Rec.709 (sRGB)", "sRGB - Display",
                                            "Un-tone-mapped", 0.0, &untoned),
            "");
  EXPECT_EQ(ToRgba8(*halves.record(), untoned.get()).pixels,
            (std::vector<uint8_t>{188, 0, 255, 128}));
  // Without a view the values are clamped and rounded; 8-bit pixels travel
  // as they are.
  EXPECT_EQ(ToRgba8(*floats.record()).pixels,
            (std::vector<uint8_t>{64, 128, 0, 128, 0, 46, 255, 255, 0, 0, 255, 255}));
  host::OwnedWorld bytes = MakeWorld(1, 1, 8);
  bytes.Row<Pixel8>(0)[0] = Pixel8{200, 10, 20, 30};
  EXPECT_EQ(ToRgba8(*bytes.record()).pixels, (std::vector<uint8_t>{10, 20, 30, 200}));
}

TEST(PreviewImageTest, TheHeatMapMarksChangedPixelsByTheirLargestChange) {
  // The pixels differ by nothing, by 1 in red, and by 255 in red and alpha. The map is opaque
  // throughout, even where the after picture is transparent.
  Rgba8Image before{3, 1, {100, 100, 100, 255, 10, 20, 30, 255, 0, 0, 0, 255}};
  Rgba8Image after{3, 1, {100, 100, 100, 255, 11, 20, 30, 255, 255, 0, 0, 0}};
  const Difference difference = HeatMap(before, after);
  EXPECT_EQ(difference.changedPixels, 2);
  EXPECT_EQ(difference.largest, 255);
  const std::vector<uint8_t> expected = {
      20,  20,  20,  255,  // unchanged: the before pixel dimmed to grey
      144, 0,   0,   255,  // a change of 1: dark red
      255, 255, 255, 255,  // 255: white
  };
  EXPECT_EQ(difference.heatMap.pixels, expected);
  // Pictures of different sizes have no matching pixels, so the map comes back empty.
  EXPECT_TRUE(HeatMap(before, Rgba8Image{1, 1, {0, 0, 0, 0}}).heatMap.pixels.empty());

  // In grey the level is the change itself, so a change of 1 is shown as 1, where the coloured map
  // lifts it to 144 to be seen. The counts are the same in both.
  const Difference grey = HeatMap(before, after, ChangeShown::Grey);
  EXPECT_EQ(grey.changedPixels, 2);
  EXPECT_EQ(grey.largest, 255);
  const std::vector<uint8_t> levels = {0, 0, 0, 255, 1, 1, 1, 255, 255, 255, 255, 255};
  EXPECT_EQ(grey.heatMap.pixels, levels);
}

TEST(PreviewImageTest, PngFilesCarryThePixelsExactly) {
  // Alpha below 255 too: nothing is multiplied or divided by it.
  Rgba8Image image{2, 2, {1, 2, 3, 4, 250, 251, 252, 253, 0, 0, 0, 0, 9, 8, 7, 255}};
  const std::string png = EncodePng(image);
  ASSERT_FALSE(png.empty());
  const std::string path = testing::TempDir() + "tintora-studio-picture.png";
  std::ofstream(path, std::ios::binary) << png;
  host::ImageReadResult read = host::ReadImage(path);
  // Removed before the checks, so that a failed read leaves no file behind.
  std::remove(path.c_str());
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(ToRgba8(*read.world.record()).pixels, image.pixels);
  // An empty picture encodes to an empty string, the same result the check above takes as a
  // failure.
  EXPECT_EQ(EncodePng(Rgba8Image{}), "");
}

}  // namespace
}  // namespace tintora::studio
