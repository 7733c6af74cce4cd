/*
 * Checks the text form of frame lists and the splitting of a list into chunks. One function turns
 * text such as "1-10x3" into frame numbers, another writes frames back as text, and a chunk "I/N"
 * picks one share of a list. Both parsers report through an error string that is empty on success,
 * so the tests look at the error before they trust the value. The cases sit in tables whose
 * failures print the offending text.
 */
#include "runtime/core/frame_list.h"

#include <gtest/gtest.h>

#include <numeric>

namespace tintora::host {
namespace {

// The written order is kept and a repeated frame stays only at its first place: "5,1,5,3" gives 5,
// 1, 3, and "1-3,2-4" gives 1 to 4 once each.
TEST(FrameList, ListsRangesAndStepsInTheOrderWritten) {
  struct Case {
    const char* text;
    std::vector<int32_t> frames;
  };
  std::vector<int32_t> everyFifth;
  // The step need not land on the end of the range: the last frame is 96, because 96 + 5 = 101 is
  // past 100.
  for (int32_t f = 1; f <= 100; f += 5) everyFifth.push_back(f);
  std::vector<int32_t> mixed = everyFifth;
  mixed.insert(mixed.end(), {120, 130, 131, 132});
  // The range up to 2147483647 with step 4 yields ...640 and ...644. The next step, ...648, does
  // not fit 32 bits, so the stepping must end there instead of wrapping round.
  const Case cases[] = {
      {"7", {7}},
      {"1-4", {1, 2, 3, 4}},
      {"1-10x3", {1, 4, 7, 10}},
      {"1-100x5,120,130-132", mixed},
      {"5,1,5,3", {5, 1, 3}},
      {"1-3,2-4", {1, 2, 3, 4}},
      {"10,1-2", {10, 1, 2}},
      {"2147483640-2147483647x4", {2147483640, 2147483644}},
      {"2147483647", {2147483647}},
  };
  for (const Case& c : cases) {
    const FrameListResult parsed = ParseFrameList(c.text);
    ASSERT_EQ(parsed.error, "") << c.text;
    EXPECT_EQ(parsed.frames, c.frames) << c.text;
  }
}

TEST(FrameList, RefusesWithTheItemAndTheReasonAndListsNothing) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The limit counts the frames named, not the largest number: with step 2 the last case still
  // names 1073741824 frames. Its valid first item, "1-5", must not appear in the result either.
  const Case cases[] = {
      {"", "the frame list is empty"},
      {"1,", "the frame range \"\" is not a frame number"},
      {",1", "the frame range \"\" is not a frame number"},
      {"1-10x0", "the step of \"1-10x0\" is not a whole number from 1"},
      {"1-10x", "the step of \"1-10x\" is not a whole number from 1"},
      {"1-10x-2", "the step of \"1-10x-2\" is not a whole number from 1"},
      {"5x2", "\"5x2\" has a step but no range"},
      {"1-3,9-4", "the frame range \"9-4\" ends before it starts"},
      {"1,-3", "the frame range \"-3\" has a negative frame number"},
      {"0-2147483647", "names more than 16777216 frames"},
      {"1-5,0-2147483647x2", "names more than 16777216 frames"},
  };
  for (const Case& c : cases) {
    const FrameListResult parsed = ParseFrameList(c.text);
    EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.text << ": " << parsed.error;
    EXPECT_TRUE(parsed.frames.empty()) << c.text;
  }
}

TEST(FrameList, WritesSortedFramesBackAsRanges) {
  // Two neighbours already make a range, so 9 and 10 become "9-10". The last case ends at the
  // largest int32_t, where looking for a following frame must not overflow.
  const std::pair<std::vector<int32_t>, std::string> cases[] = {
      {{}, ""},
      {{7}, "7"},
      {{1, 2, 3, 7, 9, 10}, "1-3,7,9-10"},
      {{1005, 1007, 1008}, "1005,1007-1008"},
      {{2147483646, 2147483647}, "2147483646-2147483647"},
  };
  for (const auto& [frames, text] : cases) {
    EXPECT_EQ(FrameListText(frames), text);
    // No frames are written as "", which ParseFrameList refuses, so the empty case has no way
    // back.
    if (!frames.empty()) {
      EXPECT_EQ(ParseFrameList(text).frames, frames) << text;
    }
  }
}

TEST(FrameChunk, ParsesIOfNCountingFromOne) {
  const FrameChunkResult third = ParseFrameChunk("3/10");
  ASSERT_EQ(third.error, "");
  EXPECT_EQ(third.chunk.index, 3);
  EXPECT_EQ(third.chunk.count, 10);
  struct Case {
    const char* text;
    const char* error;
  };
  // 99999999999 fits 64 bits and is refused for its size, while the longer number fits no 64-bit
  // integer and is reported as not being I/N at all.
  const Case cases[] = {
      {"0/10", "counts from 0; chunks count from 1 to N"},
      {"11/10", "is past the last of its 10 chunks"},
      {"1/0", "is not I/N"},
      {"3", "is not I/N"},
      {"/3", "is not I/N"},
      {"a/b", "is not I/N"},
      {"-1/3", "is not I/N"},
      {"1/3/2", "is not I/N"},
      {"1/99999999999", "has more than 16777216 chunks"},
      {"1/99999999999999999999999", "is not I/N"},
  };
  for (const Case& c : cases) {
    const std::string error = ParseFrameChunk(c.text).error;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
  }
}

// However a list is cut, its chunks cover it once, in order, evenly.
TEST(FrameChunk, ChunksCoverTheListOnceInOrderAndEvenly) {
  for (int32_t size : {0, 1, 7, 24, 100}) {
    std::vector<int32_t> frames(static_cast<size_t>(size));
    // Frame numbers start at 1001 so that they cannot be mistaken for positions in the list.
    std::iota(frames.begin(), frames.end(), 1001);
    // Counts above the list's size are included: 7 frames in 10 chunks must give chunks of 0 or 1
    // frame.
    for (int64_t count = 1; count <= 30; ++count) {
      std::vector<int32_t> joined;
      // The minimum starts from the whole list's size, which no chunk can exceed when the list is
      // covered once, and the maximum from 0.
      size_t smallest = frames.size(), largest = 0;
      for (int64_t index = 1; index <= count; ++index) {
        const std::vector<int32_t> part = FramesOfChunk(frames, {index, count});
        joined.insert(joined.end(), part.begin(), part.end());
        smallest = std::min(smallest, part.size());
        largest = std::max(largest, part.size());
      }
      EXPECT_EQ(joined, frames) << size << " frames in " << count;
      // For example, 24 frames in 7 chunks may only give chunks of 3 or 4 frames.
      EXPECT_LE(largest - smallest, 1u) << size << " frames in " << count;
    }
  }
  // Chunk numbers outside 1 to N give no frames and no error; ParseFrameChunk refuses such numbers
  // earlier, with a message.
  EXPECT_EQ(FramesOfChunk({1, 2, 3}, {0, 3}), std::vector<int32_t>{});
  EXPECT_EQ(FramesOfChunk({1, 2, 3}, {4, 3}), std::vector<int32_t>{});
}

}  // namespace
}  // namespace tintora::host
