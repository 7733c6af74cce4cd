#include "engine/adjust_state.h"

#include <cstring>

const ColorRange DefaultRanges[RangeCount] = {
    {315, 345, 15, 45, 0, 0, 0},    // reds
    {15, 45, 75, 105, 0, 0, 0},     // yellows
    {75, 105, 135, 165, 0, 0, 0},   // greens
    {135, 165, 195, 225, 0, 0, 0},  // cyans
    {195, 225, 255, 285, 0, 0, 0},  // blues
    {255, 285, 315, 345, 0, 0, 0},  // magentas
};

void ResetAdjustStateDefaults(AdjustState& state) {
  // Padding included: the record is one block of host memory.
  std::memset(&state, 0, sizeof state);
  state.channelControl = ChannelMaster;
  state.master = HslAmounts{0, 0, 0};
  std::memcpy(state.ranges, DefaultRanges, sizeof state.ranges);
}
