/*
 * Turns frame-list text into frames and back, and cuts a list into chunks. ParseFrameList splits
 * at commas, takes off an optional step and leaves the range itself to ParseFrameRange.
 * ParseFrameChunk checks I/N, and FramesOfChunk then turns it into two positions in the list. Test
 * the error string before using a parsed result: a refused chunk may already hold its count.
 */
#include "runtime/core/frame_list.h"

#include <charconv>
#include <cstddef>
#include <unordered_set>
#include <utility>

#include "runtime/core/frame_pattern.h"

namespace tintora::host {
namespace {

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// A positive whole number in decimal digits, nothing else.
bool ParseCount(std::string_view text, int64_t& value) {
  // The digit check comes first because from_chars would accept a minus sign and would read "12a"
  // as 12.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const auto [stop, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  return status == std::errc() && value >= 1;
}

}  // namespace

FrameListResult ParseFrameList(std::string_view text) {
  FrameListResult result;
  if (text.empty()) {
    result.error = "the frame list is empty";
    return result;
  }
  // Drops the frames of earlier items, so an error never comes with a partial list.
  const auto fail = [&result](std::string error) {
    result.frames.clear();
    result.error = std::move(error);
    return result;
  };
  std::unordered_set<int32_t> seen;
  int64_t named = 0;
  // With <=, a trailing comma yields one last empty item, which ParseFrameRange refuses, so "1,2,"
  // is an error and not two frames.
  for (size_t start = 0; start <= text.size();) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view item = text.substr(start, comma - start);
    start = comma + 1;

    const size_t x = item.find('x');
    int64_t step = 1;
    if (x != std::string_view::npos && !ParseCount(item.substr(x + 1), step)) {
      return fail("the step of " + Quoted(item) + " is not a whole number from 1 (such as 1-99x2)");
    }
    const std::string_view rangeText = item.substr(0, x);
    // The search starts at 1 so that the minus sign of "-5x2" is not taken for a range's dash.
    if (x != std::string_view::npos && rangeText.find('-', 1) == std::string_view::npos) {
      return fail(Quoted(item) + " has a step but no range to step through (such as 1-99x2)");
    }
    const FrameRangeResult range = ParseFrameRange(rangeText);
    if (!range.error.empty()) return fail(range.error);
    // Counted before any frame is listed, so that "0-2147483647" is refused
    // at once.
    named += (FrameCount(range.range) + step - 1) / step;
    // Repeated frames count towards named as well, so the limit bounds the work of the loop below
    // and not just the frames kept.
    if (named > MaxFramesInList) {
      return fail("the frame list " + Quoted(text) + " names more than " +
                  std::to_string(MaxFramesInList) + " frames");
    }
    for (int64_t frame = range.range.first; frame <= range.range.last; frame += step) {
      // insert reports true only for a new frame: "5,1-6" gives 5, 1, 2, 3, 4, 6.
      if (seen.insert(int32_t(frame)).second) result.frames.push_back(int32_t(frame));
    }
  }
  return result;
}

std::string FrameListText(const std::vector<int32_t>& sortedFrames) {
  std::string text;
  for (size_t i = 0; i < sortedFrames.size();) {
    size_t last = i;
    // The sums are 64-bit because adding 1 to 2147483647 would overflow int32_t. For {1, 2, 3, 7},
    // last stops at index 2, which writes "1-3", and the next pass starts at 7.
    while (last + 1 < sortedFrames.size() &&
           int64_t{sortedFrames[last + 1]} == sortedFrames[last] + int64_t{1}) {
      ++last;
    }
    text += (text.empty() ? "" : ",") + std::to_string(sortedFrames[i]);
    if (last > i) text += "-" + std::to_string(sortedFrames[last]);
    i = last + 1;
  }
  return text;
}

FrameChunkResult ParseFrameChunk(std::string_view text) {
  FrameChunkResult result;
  const size_t slash = text.find('/');
  FrameChunk& chunk = result.chunk;
  if (slash == std::string_view::npos || !ParseCount(text.substr(slash + 1), chunk.count)) {
    result.error = "the chunk " + Quoted(text) + " is not I/N with whole numbers (such as 3/10)";
    return result;
  }
  const std::string_view index = text.substr(0, slash);
  // Tested before ParseCount, which refuses 0 too but would lead to the general message.
  if (index == "0") {
    result.error = "the chunk " + Quoted(text) +
                   " counts from 0; chunks count from 1 to N (a job array of 1-N)";
    return result;
  }
  if (!ParseCount(index, chunk.index)) {
    result.error = "the chunk " + Quoted(text) + " is not I/N with whole numbers (such as 3/10)";
    return result;
  }
  if (chunk.count > MaxFramesInList) {
    result.error = "the chunk " + Quoted(text) + " has more than " +
                   std::to_string(MaxFramesInList) + " chunks";
  } else if (chunk.index > chunk.count) {
    result.error = "the chunk " + Quoted(text) + " is past the last of its " +
                   std::to_string(chunk.count) + " chunks";
  }
  return result;
}

std::vector<int32_t> FramesOfChunk(const std::vector<int32_t>& frames, const FrameChunk& chunk) {
  // Callers can fill a FrameChunk without the parser, so the range is checked again; this also
  // keeps a count of 0 out of the division.
  if (chunk.count < 1 || chunk.index < 1 || chunk.index > chunk.count) return {};
  const auto total = static_cast<int64_t>(frames.size());
  // Both ends by the same rule, so neighbouring chunks meet exactly. Both
  // the list and the count are below 2^25, so the product fits.
  const auto bound = [&](int64_t index) {
    // Ten frames in 3 chunks give bounds 0, 3, 6 and 10, so sizes 3, 3 and 4. With fewer frames
    // than chunks, some chunks are empty.
    return static_cast<size_t>(total * index / chunk.count);
  };
  return {frames.begin() + static_cast<std::ptrdiff_t>(bound(chunk.index - 1)),
          frames.begin() + static_cast<std::ptrdiff_t>(bound(chunk.index))};
}

}  // namespace tintora::host
