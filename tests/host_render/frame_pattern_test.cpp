/*
 * Checks the parsing of output names with a frame number in them and of frame ranges given as
 * text. A pattern is parsed first and expanded only if its error is empty; a range gives its first
 * and last frame or an error.
 */
#include "runtime/frame_pattern.h"

#include <gtest/gtest.h>

namespace tintora::host {
namespace {

// The width counts the minus sign, as -5 in four places gives -005, and a longer number is not
// cut.
TEST(FramePattern, ExpandsFrameNumbersAsPrintfWould) {
  struct Case {
    const char* pattern;
    int32_t frame;
    const char* name;
  };
  const Case cases[] = {
      {"shot.%04d.exr", 7, "shot.0007.exr"},
      {"shot.%04d.exr", 12345, "shot.12345.exr"},
      {"shot.%04d.exr", -5, "shot.-005.exr"},
      {"%d.png", 0, "0.png"},
      {"%d.png", -2147483647 - 1, "-2147483648.png"},
      {"100%%_%02d.tif", 3, "100%_03.tif"},
      {"still.png", 9, "still.png"},
      {"%%d.png", 9, "%d.png"},
  };
  for (const Case& c : cases) {
    const FramePatternResult parsed = ParseFramePattern(c.pattern);
    ASSERT_EQ(parsed.error, "") << c.pattern;
    EXPECT_EQ(ExpandFramePattern(parsed.pattern, c.frame), c.name) << c.pattern;
  }
  // Without a directive each frame would get the same name, so the result tells callers that no
  // frame number is present.
  EXPECT_FALSE(ParseFramePattern("still.png").pattern.hasFrame);
}

// What remains is %d, a zero-padded width such as %04d, and %%, with at most one frame number in a
// name.
TEST(FramePattern, RefusesEveryOtherDirective) {
  for (const char* pattern : {"%s.png", "%n", "%x.exr", "%4d.exr", "%04", "%010d", "a%", "%-4d",
                              "%d_%d.png", "%ld", "%p%d"}) {
    EXPECT_NE(ParseFramePattern(pattern).error, "") << pattern;
  }
  EXPECT_NE(ParseFramePattern("x%s").error.find("\"x%s\""), std::string::npos);
}

TEST(FrameRange, ParsesOneFrameOrAnInclusiveRange) {
  struct Case {
    const char* text;
    int32_t first, last;
  };
  for (const Case& c : {Case{"7", 7, 7}, Case{"1-100", 1, 100}, Case{"0-0", 0, 0},
                        Case{"2147483647", 2147483647, 2147483647}}) {
    const FrameRangeResult parsed = ParseFrameRange(c.text);
    ASSERT_EQ(parsed.error, "") << c.text;
    EXPECT_EQ(parsed.range.first, c.first);
    EXPECT_EQ(parsed.range.last, c.last);
  }
  // Refused are a range running backwards, signs, spaces and 2147483648, one more than an int32_t
  // holds.
  for (const char* text :
       {"", "-", "5-1", "a", "1-", "-3", "1-2-3", "2147483648", " 1", "1 ", "+1", "1-x", "1..5"}) {
    EXPECT_NE(ParseFrameRange(text).error, "") << text;
  }
}

}  // namespace
}  // namespace tintora::host
