/*
 * Checks the conversions of single samples between image files and the host's pixels. Full scale
 * is 255 for 8 bits, 65535 for 16 bits in a file, 32768 for 16 bits in the host and 1.0 for
 * floats. Going to integers scales, rounds to nearest and clamps, while floats pass between file
 * and host unchanged.
 */
#include "runtime/core/image_io_samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace tintora::host {
namespace {

TEST(ImageSamples, SixteenBitFileValuesToHostAndBack) {
  struct Case {
    uint16_t file;
    uint16_t host;
    uint16_t back;
  };
  // File value 1 is 1 * 32768 / 65535, just above 0.5, and becomes 1; back it is 1.99997 and
  // becomes 2. File value 65534 lands just below 32767.5 and becomes 32767.
  const Case cases[] = {
      {0, 0, 0},
      {1, 1, 2},
      {2, 1, 2},
      {32767, 16384, 32768},
      {32768, 16384, 32768},
      {65534, 32767, 65533},
      {65535, 32768, 65535},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Host16FromFile16(c.file), c.host) << c.file;
    EXPECT_EQ(File16FromHost16(Host16FromFile16(c.file)), c.back) << c.file;
  }
  EXPECT_EQ(File16FromHost16(40000), 65535);  // above the host's full scale: clamped
}

// Every host value comes back; the file's 65536 values cannot all fit into
// the host's 32769, so the other direction moves about half of them by one.
TEST(ImageSamples, SixteenBitRoundTripsOverTheWholeRange) {
  for (uint32_t h = 0; h <= Host16Max; ++h) {
    ASSERT_EQ(Host16FromFile16(File16FromHost16(h)), h) << h;
  }
  int moved = 0;
  for (uint32_t v = 0; v <= 65535; ++v) {
    // Held as a signed int so that the difference below can be negative.
    const int back = File16FromHost16(Host16FromFile16(v));
    ASSERT_LE(std::abs(back - static_cast<int>(v)), 1) << v;
    moved += back != static_cast<int>(v);
  }
  // The 32769 host values each return to one file value, so 65536 - 32769 = 32767 file values
  // cannot come back unchanged.
  EXPECT_EQ(moved, 32767);
}

TEST(ImageSamples, EightBitValuesSurviveEveryIntegerDepth) {
  // 32768 / 255 is about 128.5, which rounds up to 129. Between 8 and 16 bits in files the factor
  // is exactly 257.
  EXPECT_EQ(Host16FromFile8(1), 129);
  EXPECT_EQ(Host16FromFile8(128), 16448);
  EXPECT_EQ(Host16FromFile8(255), 32768);
  EXPECT_EQ(File16FromHost8(1), 257);
  EXPECT_EQ(File16FromHost8(255), 65535);
  for (uint32_t v = 0; v <= 255; ++v) {
    ASSERT_EQ(File8FromHost16(Host16FromFile8(v)), v) << v;
    ASSERT_EQ(Host8FromFile16(File16FromHost8(v)), v) << v;
  }
  struct Case {
    uint16_t file;
    uint8_t host;
  };
  // The border lies at half of 257: 128 / 257 is below 0.5 and gives 0, 129 / 257 is above it and
  // gives 1.
  for (const Case& c : {Case{0, 0}, Case{128, 0}, Case{129, 1}, Case{65535, 255}}) {
    EXPECT_EQ(Host8FromFile16(c.file), c.host) << c.file;
  }
  EXPECT_EQ(File8FromHost16(64), 0);
  EXPECT_EQ(File8FromHost16(65), 1);
  EXPECT_EQ(File8FromHost16(65535), 255);  // clamped
}

TEST(ImageSamples, FloatsClampAndRoundToNearestIntoIntegers) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float x;
    uint8_t to8;
    uint16_t to16host;
    uint16_t to16file;
  };
  // NaN has to end as 0, although it compares false with both limits of a clamp. 0.5 gives 127.5,
  // 16384 and 32767.5 at the three scales.
  const Case cases[] = {
      {nan, 0, 0, 0},
      {-inf, 0, 0, 0},
      {-0.5f, 0, 0, 0},
      {0.0f, 0, 0, 0},
      {0.5f, 128, 16384, 32768},  // halves round up
      {1.0f / 255, 1, 129, 257},
      {1.0f, 255, 32768, 65535},
      {7.0f, 255, 32768, 65535},
      {inf, 255, 32768, 65535},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Host8FromFileFloat(c.x), c.to8) << c.x;
    EXPECT_EQ(File8FromHostFloat(c.x), c.to8) << c.x;
    EXPECT_EQ(Host16FromFileFloat(c.x), c.to16host) << c.x;
    EXPECT_EQ(File16FromHostFloat(c.x), c.to16file) << c.x;
  }
}

TEST(ImageSamples, IntegersToFloatDivideByFullScaleAndFloatsPassUnchanged) {
  EXPECT_EQ(HostFloatFromFile8(255), 1.0f);
  EXPECT_EQ(HostFloatFromFile8(51), 0.2f);
  EXPECT_EQ(HostFloatFromFile16(65535), 1.0f);
  EXPECT_EQ(HostFloatFromFile16(0), 0.0f);
  EXPECT_EQ(FileFloatFromHost16(16384), 0.5f);
  EXPECT_EQ(FileFloatFromHost16(40000), 1.0f);
  EXPECT_EQ(FileFloatFromHost8(0), 0.0f);
  // Values below 0 and above 1 must survive, so no clamp applies here. NaN never equals itself and
  // is therefore checked separately below.
  for (float x : {-3.25f, 0.0f, 0.1f, 1.0f, 1e9f}) {
    EXPECT_EQ(HostFloatFromFileFloat(x), x);
    EXPECT_EQ(FileFloatFromHostFloat(x), x);
  }
  EXPECT_TRUE(std::isnan(HostFloatFromFileFloat(std::numeric_limits<float>::quiet_NaN())));
}

}  // namespace
}  // namespace tintora::host
