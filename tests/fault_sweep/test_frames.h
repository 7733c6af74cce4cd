// Small input worlds of every depth filled with a spread of colours, and
// exact comparison of rendered worlds.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/core/world.h"

constexpr int32_t FrameWidth = 16;
constexpr int32_t FrameHeight = 4;
constexpr int32_t Depths[] = {8, 16, 32};

// Colours round the hue circle, with alpha and lightness varying by row.
tintora::host::OwnedWorld MakeInputFrame(int32_t bits);
tintora::host::OwnedWorld MakeOutputFrame(int32_t bits);

// The world's pixel bytes row by row, without the row padding.
std::vector<uint8_t> PixelBytes(const EffectWorld& world);
