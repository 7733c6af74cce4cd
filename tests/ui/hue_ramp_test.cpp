/*
 * Checks the colour arithmetic for a hue ramp: which hue position each of 256 columns gets, and
 * how hue, saturation and lightness become RGB at 8 and 16 bits. The two depths use different
 * scales, with a full turn of 1530 in one and 24576 in the other.
 */
#include "ui/hue_ramp.h"

#include <gtest/gtest.h>

namespace {

TEST(HueRampTest, ColumnsRunRoundTheCircleFromCyan) {
  struct Case {
    int32_t column, position;
  };
  // Positions wrap at 1530: column 127 is at 1528, and six further on is 1534, or 4. The first and
  // last columns share 766.
  for (const Case& c : {Case{0, 766}, {1, 772}, {127, 1528}, {128, 4}, {255, 766}}) {
    EXPECT_EQ(HueRampPosition(c.column), c.position) << c.column;
  }
}

TEST(HslToRgb8Test, FullColoursAtTheSixths) {
  struct Case {
    int32_t hue;
    Rgb8 rgb;
  };
  // Pure yellow, cyan and magenta are never quite reached: green is 253 at hue 254, and by 255 red
  // has already dropped to 254.
  for (const Case& c : {Case{0, {255, 0, 0}},
                        {254, {255, 253, 0}},
                        {255, {254, 255, 0}},
                        {509, {1, 255, 0}},
                        {510, {0, 255, 0}},
                        {764, {0, 255, 253}},
                        {765, {0, 254, 255}},
                        {1019, {0, 1, 255}},
                        {1020, {0, 0, 255}},
                        {1274, {253, 0, 255}},
                        {1275, {255, 0, 254}},
                        {1530, {255, 0, 0}}}) {
    EXPECT_EQ(HslToRgb8(c.hue, 255, 255), c.rgb) << c.hue;
  }
}

TEST(HslToRgb8Test, SaturationAndLightness) {
  EXPECT_EQ(HslToRgb8(0, 255, 510), (Rgb8{255, 255, 255}));
  EXPECT_EQ(HslToRgb8(700, 255, 0), (Rgb8{0, 0, 0}));
  EXPECT_EQ(HslToRgb8(300, 0, 255), (Rgb8{127, 127, 127}));
  EXPECT_EQ(HslToRgb8(0, 255, 383), (Rgb8{255, 128, 128}));
  // Half of 255 plus and minus 50 gives 177 and 77; green is 77 + 100 * 100 / 255, cut to 116.
  EXPECT_EQ(HslToRgb8(100, 100, 255), (Rgb8{177, 116, 77}));
}

TEST(HslToRgb16Test, FullColoursAtTheSixths) {
  struct Case {
    int32_t hue;
    Rgb16 rgb;
  };
  // Unlike at 8 bits, the odd sixths are exact: hue 4096 is full yellow.
  for (const Case& c : {Case{0, {32767, 0, 0}},
                        {4095, {32767, 32759, 0}},
                        {4096, {32767, 32767, 0}},
                        {8192, {0, 32767, 0}},
                        {12288, {0, 32767, 32767}},
                        {16384, {0, 0, 32767}},
                        {20480, {32767, 0, 32767}},
                        {24575, {32767, 0, 8}},
                        {24576, {32767, 0, 0}}}) {
    EXPECT_EQ(HslToRgb16(c.hue, 32767, 32767), c.rgb) << c.hue;
  }
}

TEST(HslToRgb16Test, SaturationAndLightness) {
  EXPECT_EQ(HslToRgb16(0, 32768, 65536), (Rgb16{32768, 32768, 32768}));
  EXPECT_EQ(HslToRgb16(0, 0, 32768), (Rgb16{16384, 16384, 16384}));
  // Hue 2048 is halfway through the first sixth, so green is half of 32768.
  EXPECT_EQ(HslToRgb16(2048, 32768, 32768), (Rgb16{32768, 16384, 0}));
}

}  // namespace
