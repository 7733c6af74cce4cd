// Which frames a sequence run renders, written as compositing hosts and
// image tools write them ("1-100x5,120,130-140"), and the share of that list
// one task of a farm job takes ("--chunk 3/10").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tintora::host {

// More frames than any shot has; a list beyond it is refused before any is
// counted out, so a typing slip cannot take gigabytes.
constexpr int64_t MaxFramesInList = int64_t{1} << 24;

struct FrameListResult {
  std::vector<int32_t> frames;  // in the order given, each frame once
  std::string error;            // empty on success
};

// Items joined by ',': a frame "A", a range "A-B" (inclusive), or every Nth
// frame of a range "A-BxN". Frames come in the order written; a frame named
// again is left out the second time.
FrameListResult ParseFrameList(std::string_view text);

// Sorted frames written back as a frame list, runs joined into ranges:
// {1, 2, 3, 7, 9, 10} is "1-3,7,9-10".
std::string FrameListText(const std::vector<int32_t>& sortedFrames);

// Task `index` of `count` (from 1: "3/10" is the third of ten), as a job
// array numbers its tasks.
struct FrameChunk {
  int64_t index = 1;
  int64_t count = 1;
};

struct FrameChunkResult {
  FrameChunk chunk;
  std::string error;  // empty on success
};

FrameChunkResult ParseFrameChunk(std::string_view text);

// The chunk's even slice of `frames`, in order: the slices of 1/N..N/N cover
// the list once, and their sizes differ by one at most.
std::vector<int32_t> FramesOfChunk(const std::vector<int32_t>& frames, const FrameChunk& chunk);

}  // namespace tintora::host
