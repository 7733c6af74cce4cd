#include "studio/orientation.h"

#include <gtest/gtest.h>

namespace tintora::studio {
namespace {

// A 3 x 2 picture whose every pixel holds its own stored index in red.
Rgba8Image Numbered() {
  Rgba8Image image{3, 2, {}};
  for (uint8_t index = 0; index < 6; ++index)
    image.pixels.insert(image.pixels.end(), {index, 0, 0, 255});
  return image;
}

uint8_t SeenAt(const Rgba8Image& seen, int32_t x, int32_t y) {
  return seen.pixels[(size_t(y) * seen.width + x) * 4];
}

// Where the ends of the first stored row are seen, as the tag defines each
// value: 2 mirrored, 3 half a turn, 4 flipped, 5 transposed, 6 a quarter
// turn clockwise, 7 transverse, 8 a quarter turn anticlockwise.
TEST(Orientation, EachTagTurnsThePictureAsDefined) {
  struct Case {
    int32_t tag;
    int32_t width, height;
    int32_t firstX, firstY;  // stored pixel 0 (0, 0)
    int32_t endX, endY;      // stored pixel 2 (2, 0)
  };
  for (const Case& c :
       {Case{1, 3, 2, 0, 0, 2, 0}, Case{2, 3, 2, 2, 0, 0, 0}, Case{3, 3, 2, 2, 1, 0, 1},
        Case{4, 3, 2, 0, 1, 2, 1}, Case{5, 2, 3, 0, 0, 0, 2}, Case{6, 2, 3, 1, 0, 1, 2},
        Case{7, 2, 3, 1, 2, 1, 0}, Case{8, 2, 3, 0, 2, 0, 0}}) {
    SCOPED_TRACE(c.tag);
    const Rgba8Image seen = Oriented(Numbered(), c.tag);
    ASSERT_EQ(seen.width, c.width);
    ASSERT_EQ(seen.height, c.height);
    EXPECT_EQ(SeenAt(seen, c.firstX, c.firstY), 0);
    EXPECT_EQ(SeenAt(seen, c.endX, c.endY), 2);
    // Every pixel seen once, and where StoredPoint says it comes from.
    for (int32_t y = 0; y < seen.height; ++y) {
      for (int32_t x = 0; x < seen.width; ++x) {
        int32_t sx = 0;
        int32_t sy = 0;
        StoredPoint(c.tag, 3, 2, x, y, &sx, &sy);
        EXPECT_EQ(SeenAt(seen, x, y), sy * 3 + sx);
        EXPECT_EQ(StoredRegion(c.tag, 3, 2, Region{x, y, 1, 1, 1}), (Region{sx, sy, 1, 1, 1}));
      }
    }
    EXPECT_EQ(StoredRegion(c.tag, 3, 2, Region{0, 0, c.width, c.height, 2}),
              (Region{0, 0, 3, 2, 2}));
  }
}

TEST(Orientation, TagsOutsideTheDefinedOnesAreAsStored) {
  for (int32_t tag : {0, 1, 9, -3}) EXPECT_EQ(OrientationOf(tag), 1);
  // Empty regions stay empty, for the crop to refuse.
  EXPECT_EQ(StoredRegion(6, 3, 2, Region{0, 0, 0, 2, 1}), (Region{0, 0, 0, 2, 1}));
}

}  // namespace
}  // namespace tintora::studio
