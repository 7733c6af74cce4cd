// The conversions between a file's channel types and the host's worlds give
// what the image library's own conversion gives, value for value: every half,
// and floats of every kind on the way back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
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

// A level of `width` x 3 pixels with `count` channels of `type` (R, G, B,
// then A when `alpha`, then Z when `extra`), of random values; alpha is 0
// in every fifth pixel.
ImageLevel RandomLevel(int width, OIIO::TypeDesc type, bool alpha, bool extra, uint32_t seed) {
  std::vector<std::string> names = {"R", "G", "B"};
  if (alpha) names.push_back("A");
  if (extra) names.push_back("Z");
  ImageLevel level;
  level.spec = OIIO::ImageSpec(width, 3, int(names.size()), type);
  level.spec.channelnames = names;
  level.spec.alpha_channel = alpha ? 3 : -1;
  const size_t channels = names.size();
  const size_t values = size_t(width) * 3 * channels;
  std::vector<float> floats(values);
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(-0.25f, 1.25f);
  for (size_t pixel = 0; pixel < values / channels; ++pixel) {
    float* at = &floats[pixel * channels];
    for (size_t c = 0; c < (alpha ? 4u : 3u); ++c) at[c] = unit(random);
    if (alpha && pixel % 5 == 0) at[3] = 0.0f;
    if (extra) at[channels - 1] = 0.5f;
    if (type != OIIO::TypeDesc::FLOAT) {
      for (size_t c = 0; c < channels; ++c) at[c] = std::clamp(at[c], 0.0f, 1.0f);
    }
  }
  level.pixels.resize(level.spec.image_bytes(true));
  EXPECT_TRUE(OIIO::convert_pixel_values(OIIO::TypeDesc::FLOAT, floats.data(), type,
                                         level.pixels.data(), int(values)));
  return level;
}

// The colour channels of a level's pixels, without the extra channel.
std::vector<unsigned char> ColourBytes(const ImageLevel& level, int colourChannels) {
  const size_t value = level.spec.format.size();
  const size_t stride = level.spec.pixel_bytes(true);
  std::vector<unsigned char> bytes;
  for (size_t at = 0; at < level.pixels.size(); at += stride) {
    bytes.insert(bytes.end(), level.pixels.begin() + ptrdiff_t(at),
                 level.pixels.begin() + ptrdiff_t(at + colourChannels * value));
  }
  return bytes;
}

// Levels holding only R, G, B (and A) take a step of their own to and from
// the world; one more channel sends the same values the general way. Both
// must give the same world and store the same colour, at every depth, with
// premultiplied alpha (colour kept where alpha is 0) and clamping.
TEST(ChannelConversion, LevelsOfOnlyTheColourConvertAsLevelsWithMoreChannels) {
  const OIIO::TypeDesc types[] = {OIIO::TypeDesc::UINT8, OIIO::TypeDesc::UINT16,
                                  OIIO::TypeDesc::FLOAT};
  struct Kind {
    bool alpha, premultiplied, clamp;
  };
  const Kind kinds[] = {
      {false, false, false}, {true, false, false}, {true, true, false}, {true, true, true}};
  uint32_t seed = 1;
  for (const OIIO::TypeDesc& type : types) {
    for (const Kind& kind : kinds) {
      for (const int depth : {8, 16, 32}) {
        SCOPED_TRACE(std::string(type.c_str()) + " alpha " + std::to_string(kind.alpha) +
                     " premultiplied " + std::to_string(kind.premultiplied) + " clamp " +
                     std::to_string(kind.clamp) + " depth " + std::to_string(depth));
        const int width = 37;
        ImageLevel plain = RandomLevel(width, type, kind.alpha, false, seed);
        ImageLevel wider = RandomLevel(width, type, kind.alpha, true, seed++);
        const int colour = kind.alpha ? 4 : 3;
        ASSERT_EQ(ColourBytes(plain, colour), ColourBytes(wider, colour));
        ColourChannels channels{0,         1, 2, kind.alpha ? 3 : -1, false, kind.premultiplied,
                                kind.clamp};
        OwnedWorld fromPlain;
        OwnedWorld fromWider;
        ASSERT_EQ(ExtractWorld(plain, channels, depth, fromPlain, 1, 2), 0);
        ASSERT_EQ(ExtractWorld(wider, channels, depth, fromWider, 1, 2), 0);
        const EffectWorld& a = *fromPlain.record();
        for (int32_t y = 0; y < a.height; ++y) {
          ASSERT_EQ(std::memcmp(fromPlain.RowBytes(y), fromWider.RowBytes(y),
                                size_t(width) * PixelBytesOf(a.pixelFormat)),
                    0)
              << "world row " << y;
        }
        // Results as the effect could leave them: the world's bytes turned
        // round, within the host's range.
        for (int32_t y = 0; y < a.height; ++y) {
          for (int32_t x = 0; x < width; ++x) {
            const int32_t from = width - 1 - x;
            if (depth == 8) {
              fromPlain.Row<Pixel8>(y)[x] = fromWider.Row<Pixel8>(y)[from];
            } else if (depth == 16) {
              fromPlain.Row<Pixel16>(y)[x] = fromWider.Row<Pixel16>(y)[from];
            } else {
              fromPlain.Row<PixelFloat>(y)[x] = fromWider.Row<PixelFloat>(y)[from];
            }
          }
        }
        StoreWorld(a, channels, plain, 1);
        StoreWorld(a, channels, wider, 1);
        EXPECT_EQ(ColourBytes(plain, colour), ColourBytes(wider, colour));
      }
    }
  }
}

}  // namespace
}  // namespace tintora::host
