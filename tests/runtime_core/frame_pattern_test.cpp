/*
 * Checks how an output name with a frame directive is parsed and expanded, and how a single frame
 * range is read. ParseFramePattern accepts printf-like directives as well as runs of '#' or '@',
 * and may split off a frame list written just before the directive. ExpandFramePattern then builds
 * the name for one frame from the parsed pattern. Each parser returns an error string that is
 * empty on success, so a pattern is expanded only after that check.
 */
#include "runtime/core/frame_pattern.h"

#include <gtest/gtest.h>

namespace tintora::host {
namespace {

TEST(FramePattern, ExpandsFrameNumbersAsPrintfWould) {
  struct Case {
    const char* pattern;
    int32_t frame;
    const char* name;
  };
  // The width is a minimum that includes the sign: -5 under %04d becomes -005, and 12345 keeps its
  // five digits. "%%" stands for one percent sign. The smallest int32_t is written as -2147483647
  // - 1 because 2147483648 does not fit an int before it is negated.
  const Case cases[] = {
      {"shot.%04d.exr", 7, "shot.0007.exr"},
      {"shot.%04d.exr", 12345, "shot.12345.exr"},
      {"shot.%04d.exr", -5, "shot.-005.exr"},
      {"%d.png", 0, "0.png"},
      {"%d.png", -2147483647 - 1, "-2147483648.png"},
      {"100%%_%02d.tif", 3, "100%_03.tif"},
      {"still.png", 9, "still.png"},
      {"%%d.png", 9, "%d.png"},
      {"%09d.exr", 2147483647, "2147483647.exr"},
      {"%09d.exr", -2147483647 - 1, "-2147483648.exr"},
      {"%01d.exr", -1, "-1.exr"},
      {"%02d.exr", -1, "-1.exr"},
      {"%09d.exr", -1, "-00000001.exr"},
  };
  for (const Case& c : cases) {
    const FramePatternResult parsed = ParseFramePattern(c.pattern);
    ASSERT_EQ(parsed.error, "") << c.pattern;
    EXPECT_EQ(ExpandFramePattern(parsed.pattern, c.frame), c.name) << c.pattern;
  }
  // A name without a directive is valid, but hasFrame is false: it expands to the same name for
  // each frame.
  EXPECT_FALSE(ParseFramePattern("still.png").pattern.hasFrame);
}

TEST(FramePattern, RefusesEveryOtherDirective) {
  // A width needs its leading zero and a single digit, so %4d and %010d are both refused. A second
  // directive is refused too, even when each one would be valid alone.
  for (const char* pattern : {"%s.png", "%n", "%x.exr", "%4d.exr", "%04", "%010d", "a%", "%-4d",
                              "%d_%d.png", "%ld", "%p%d"}) {
    EXPECT_NE(ParseFramePattern(pattern).error, "") << pattern;
  }
  // The message quotes the whole pattern, not just the bad directive.
  EXPECT_NE(ParseFramePattern("x%s").error.find("\"x%s\""), std::string::npos);
}

TEST(FramePattern, HashesAndAtsPadAsImageToolsDo) {
  struct Case {
    const char* pattern;
    int32_t frame;
    const char* name;
  };
  // Each '#' stands for four digits and each '@' for one, and a run adds them up: "##" pads 7 to
  // 00000007. Longer numbers are not cut. In folder names both characters are plain text.
  const Case cases[] = {
      {"shot.#.exr", 7, "shot.0007.exr"},
      {"shot.#.exr", 123456, "shot.123456.exr"},
      {"shot.@.exr", 12, "shot.12.exr"},
      {"shot.@@@.exr", 7, "shot.007.exr"},
      {"shot.##.exr", 7, "shot.00000007.exr"},
      {"#", 3, "0003"},
      {"renders@2x/take#1/shot.#.exr", 3, "renders@2x/take#1/shot.0003.exr"},
  };
  for (const Case& c : cases) {
    const FramePatternResult parsed = ParseFramePattern(c.pattern);
    ASSERT_EQ(parsed.error, "") << c.pattern;
    EXPECT_EQ(ExpandFramePattern(parsed.pattern, c.frame), c.name) << c.pattern;
  }
  // One file name takes one frame directive, whichever notations are combined. An overlong run of
  // '#' is refused as well.
  for (const char* pattern : {"a.#.#.exr", "a.%04d.#.exr", "a.#.%d.exr", "a.#########.exr"}) {
    EXPECT_NE(ParseFramePattern(pattern).error, "") << pattern;
  }
}

// A folder's name is taken as it is, '%' and all: only the file's name holds
// directives.
TEST(FramePattern, ReadsDirectivesOnlyInTheFileName) {
  struct Case {
    const char* pattern;
    bool hasFrame;
    const char* frame7;
  };
  // "%%" shrinks to "%" in the file's name but stays doubled in a folder's, as the third and
  // fourth cases show side by side. A directive found only in a folder leaves hasFrame false.
  const Case cases[] = {
      {"lit%04d/f.exr", false, "lit%04d/f.exr"},
      {"lit%04d/f.%04d.exr", true, "lit%04d/f.0007.exr"},
      {"a%s/100%%/f.#.exr", true, "a%s/100%%/f.0007.exr"},
      {"lit%/f%%.%d.exr", true, "lit%/f%.7.exr"},
  };
  for (const Case& c : cases) {
    const FramePatternResult parsed = ParseFramePattern(c.pattern);
    ASSERT_EQ(parsed.error, "") << c.pattern;
    EXPECT_EQ(parsed.pattern.hasFrame, c.hasFrame) << c.pattern;
    EXPECT_EQ(ExpandFramePattern(parsed.pattern, 7), c.frame7) << c.pattern;
  }
}

// A range or list right before the directive is the sequence's frames, as
// image tools write them; a lone number or one in a folder is the name's.
TEST(FramePattern, TakesAnInlineFrameListApart) {
  struct Case {
    const char* pattern;
    const char* frames;
    const char* frame7;
  };
  // The list is cut out of the name, and a separator in front of it stays: "take-1-10#.exr" gives
  // the list "1-10" and the name "take-0007.exr". An unfinished list such as "1-2x" or "1-2," is
  // left in the name as text. So is the lone 2 of "take2#.exr", which therefore expands to
  // "take20007.exr".
  const Case cases[] = {
      {"shot.1001-1012#.exr", "1001-1012", "shot.0007.exr"},
      {"shot.1001-1012%04d.exr", "1001-1012", "shot.0007.exr"},
      {"shot.1-99x2,120@@@.exr", "1-99x2,120", "shot.007.exr"},
      {"a/b.1,3,5%d.png", "1,3,5", "a/b.7.png"},
      {"take-1-10#.exr", "1-10", "take-0007.exr"},
      {"box1-3#.exr", "1-3", "box0007.exr"},
      {"100%%1-2%02d.tif", "1-2", "100%07.tif"},
      {"take2#.exr", "", "take20007.exr"},
      {"take-#.exr", "", "take-0007.exr"},
      {"take_12-#.exr", "", "take_12-0007.exr"},
      {"a1--2#.exr", "", "a1--20007.exr"},
      {"a1-2x#.exr", "", "a1-2x0007.exr"},
      {"a1-2,#.exr", "", "a1-2,0007.exr"},
      {"a,1-2#.exr", "1-2", "a,0007.exr"},
      {"v1-2/shot.#.exr", "", "v1-2/shot.0007.exr"},
      {"shot_1-3%04d/img.exr", "", "shot_1-3%04d/img.exr"},
  };
  for (const Case& c : cases) {
    const FramePatternResult parsed = ParseFramePattern(c.pattern);
    ASSERT_EQ(parsed.error, "") << c.pattern;
    // The list is kept as the text that was written, not as frame numbers.
    EXPECT_EQ(parsed.pattern.frames, c.frames) << c.pattern;
    EXPECT_EQ(ExpandFramePattern(parsed.pattern, 7), c.frame7) << c.pattern;
  }
}

TEST(FrameRange, ParsesOneFrameOrAnInclusiveRange) {
  struct Case {
    const char* text;
    int32_t first, last;
  };
  // Both ends belong to the range, and one number alone is a range of one frame. Leading zeros do
  // not count against the limit, since the value matters and not the number of digits.
  for (const Case& c :
       {Case{"7", 7, 7}, Case{"1-100", 1, 100}, Case{"0-0", 0, 0},
        Case{"2147483647", 2147483647, 2147483647}, Case{"1-2147483647", 1, 2147483647},
        Case{"0-2147483647", 0, 2147483647}, Case{"0002147483647", 2147483647, 2147483647}}) {
    const FrameRangeResult parsed = ParseFrameRange(c.text);
    ASSERT_EQ(parsed.error, "") << c.text;
    EXPECT_EQ(parsed.range.first, c.first);
    EXPECT_EQ(parsed.range.last, c.last);
  }
  // The whole text must match: spaces, a plus sign, a third number or a trailing '-' are refused,
  // and so is a range that runs backwards.
  for (const char* text :
       {"", "-", "5-1", "a", "1-", "-3", "1-2-3", "2147483648", " 1", "1 ", "+1", "1-x", "1..5"}) {
    EXPECT_NE(ParseFrameRange(text).error, "") << text;
  }
}

// Numbers outside 0..2147483647 are refused saying so, not wrapped around
// and not taken for a separator.
TEST(FrameRange, SaysWhyANumberIsRefused) {
  const std::string notNumbers =
      " is not a frame number or two numbers joined by '-' (such as 1-100)";
  struct Case {
    const char* text;
    std::string error;
  };
  // The form is judged before the size: "99999999999x" is not a number at all, while the same kind
  // of digits without the x are above the limit. A '-' where a number should start makes that
  // number negative, so "1--5" is 1, a separator and -5. "--5" has no such reading.
  const Case cases[] = {
      {"2147483648", "\"2147483648\" has a frame number above 2147483647"},
      {"1-2147483648", "\"1-2147483648\" has a frame number above 2147483647"},
      {"99999999999999999999-1", "\"99999999999999999999-1\" has a frame number above 2147483647"},
      {"-2147483648-5", "\"-2147483648-5\" has a negative frame number"},
      {"-2147483649", "\"-2147483649\" has a negative frame number"},
      {"-3", "\"-3\" has a negative frame number"},
      {"1--5", "\"1--5\" has a negative frame number"},
      {"-", "\"-\"" + notNumbers},
      {"-x", "\"-x\"" + notNumbers},
      {"--5", "\"--5\"" + notNumbers},
      {"99999999999x", "\"99999999999x\"" + notNumbers},
      {"2147483647-2147483646", "\"2147483647-2147483646\" ends before it starts"},
  };
  for (const Case& c : cases) {
    const FrameRangeResult parsed = ParseFrameRange(c.text);
    // The full message is compared here, so the wording, the quotes and the prefix are all fixed.
    EXPECT_EQ(parsed.error, "the frame range " + c.error) << c.text;
  }
}

TEST(FrameRange, CountsEveryFrameWithoutOverflow) {
  struct Case {
    int32_t first, last;
    int64_t count;
  };
  // The count is last - first + 1 and needs 64 bits before the subtraction: 0 to 2147483647 is
  // 2147483648 frames, one more than int32_t holds. FrameCount also takes negative frames, which
  // ParseFrameRange refuses.
  for (const Case& c :
       {Case{7, 7, 1}, Case{1, 100, 100}, Case{0, 2147483647, 2147483648},
        Case{2147483647, 2147483647, 1}, Case{-2147483647 - 1, 2147483647, 4294967296}}) {
    EXPECT_EQ(FrameCount(FrameRange{c.first, c.last}), c.count) << c.first << "-" << c.last;
  }
}

}  // namespace
}  // namespace tintora::host
