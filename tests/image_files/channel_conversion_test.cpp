// The conversions between a file's channel types and the host's worlds give
// what the image library's own conversion gives, value for value: every half,
// and floats of every kind on the way back.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "runtime/images/image_channels.h"

namespace tintora::host {
namespace {

// A level of `width` pixels in one row, channels R, G, B, A of one type.
ImageLevel RowLevel(int width, OIIO::TypeDesc type) {
  ImageLevel level;
  level.spec = OIIO::ImageSpec(width, 1, 4, type);
  level.spec.alpha_channel = 3;
  level.pixels.resize(level.spec.image_bytes());
  return level;
}

const ColourChannels Rgba{0, 1, 2, 3, false};

TEST(ChannelConversion, EveryHalfReachesTheWorldAsTheLibraryConvertsIt) {
  ImageLevel level = RowLevel(65536 / 4, OIIO::TypeDesc::HALF);
  for (uint32_t bits = 0; bits < 65536; ++bits) {
    const uint16_t value = uint16_t(bits);
    std::memcpy(level.pixels.data() + 2 * bits, &value, 2);
  }
  OwnedWorld world;
  ASSERT_EQ(ExtractWorld(level, Rgba, 32, world), 0);
  std::vector<float> expected(65536);
  ASSERT_TRUE(OIIO::convert_pixel_values(OIIO::TypeDesc::HALF, level.pixels.data(),
                                         OIIO::TypeDesc::FLOAT, expected.data(), 65536));
  for (int x = 0; x < 65536 / 4; ++x) {
    const PixelFloat& p = world.Row<PixelFloat>(0)[x];
    const float got[4] = {p.red, p.green, p.blue, p.alpha};
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(std::memcmp(&got[c], &expected[4 * x + c], 4), 0) << "half bits " << 4 * x + c;
    }
  }
}

TEST(ChannelConversion, FloatsReachHalfChannelsAsTheLibraryConvertsThem) {
  // Random bit patterns cover normals, denormals, infinities and NaNs; the
  // edges of half's range are added by name.
  std::vector<float> values = {0.0f,    -0.0f,    65504.0f, 65520.0f,    65519.99f,
                               6.1e-5f, 5.96e-8f, 2.98e-8f, 1.0f / 3.0f, -1e30f};
  std::mt19937 random(7);
  while (values.size() % 4 != 0 || values.size() < 40000) {
    const uint32_t bits = random();
    float value;
    std::memcpy(&value, &bits, 4);
    values.push_back(value);
  }
  const int width = int(values.size() / 4);
  OwnedWorld world;
  ASSERT_EQ(OwnedWorld::Make(width, 1, PixelFormatForBits(32), world), 0);
  for (int x = 0; x < width; ++x) {
    world.Row<PixelFloat>(0)[x] =
        PixelFloat{values[4 * x + 3], values[4 * x], values[4 * x + 1], values[4 * x + 2]};
  }
  ImageLevel level = RowLevel(width, OIIO::TypeDesc::HALF);
  StoreWorld(*world.record(), Rgba, level);
  std::vector<uint16_t> expected(values.size());
  ASSERT_TRUE(OIIO::convert_pixel_values(OIIO::TypeDesc::FLOAT, values.data(), OIIO::TypeDesc::HALF,
                                         expected.data(), int(values.size())));
  for (size_t i = 0; i < values.size(); ++i) {
    uint16_t got;
    std::memcpy(&got, level.pixels.data() + 2 * i, 2);
    EXPECT_EQ(got, expected[i]) << "float " << values[i];
  }
}

}  // namespace
}  // namespace tintora::host
