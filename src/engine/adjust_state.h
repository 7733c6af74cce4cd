// The per-instance state of the colour engine: the settings the kernels need
// and every lookup table derived from them. It lives as one block of host
// memory (the instance's sequence data) and holds no pointers.
#pragma once

#include <cstdint>

// Hue, saturation and lightness amounts, in the field order of the stored
// range-settings value.
struct HslAmounts {
  int32_t hue;
  int32_t saturation;
  int32_t lightness;
};

// One colour range: four hue endpoints in degrees, read forward around the
// circle, then the range's own amounts.
struct ColorRange {
  int32_t falloffStart;
  int32_t rangeStart;
  int32_t rangeEnd;
  int32_t falloffEnd;
  int32_t hue;
  int32_t saturation;
  int32_t lightness;
};
static_assert(sizeof(HslAmounts) == 12);
static_assert(sizeof(ColorRange) == 28);

constexpr int RangeCount = 6;        // reds, yellows, greens, cyans, blues, magentas
constexpr int HueSteps8 = 1530;      // 8-bit hue index: 255 per sixth
constexpr int HueStepsDeep = 24576;  // deep hue: 4096 per sixth
constexpr int HueTableSize = 1537;   // entries of the three hue-indexed tables
constexpr int DeepCurveSize = 4097;  // deep curve: entry i is the output for 8*i
constexpr int DeepFullScale = 32768;

// Channel numbers of the "Channel Control" popup.
constexpr int32_t ChannelMaster = 1;
constexpr int32_t ChannelReds = 2;
constexpr int32_t ChannelMagentas = 7;

struct AdjustState {
  uint8_t colorize;  // 1 after a colourise build, 0 after an adjustment build
  int32_t colorizeHue;
  int32_t colorizeSaturation;
  int32_t colorizeLightness;
  uint8_t colorizeTable8[3][256];                // red, green, blue by 8-bit lightness
  uint16_t colorizeTableDeep[3][DeepCurveSize];  // red, green, blue by lightness 8*i
  HslAmounts master;
  ColorRange ranges[RangeCount];
  uint8_t lightnessCurve8[256];
  uint16_t lightnessCurveDeep[DeepCurveSize];
  // 1 when the curve above changes nothing (entry i is i, or 8*i deep), so
  // that the vector kernels skip it; set with the curve, 0 is always safe.
  uint8_t lightnessCurve8Identity;
  uint8_t lightnessCurveDeepIdentity;
  int32_t hueTable8[HueTableSize];
  int32_t saturationTable8[HueTableSize];
  int32_t lightnessTable8[HueTableSize];
  int32_t hueTableDeep[HueTableSize];
  int32_t saturationTableDeep[HueTableSize];
  int32_t lightnessTableDeep[HueTableSize];
  int32_t channelControl;  // 1 Master, 2 Reds ... 7 Magentas
  uint8_t tableDepth;      // 8 or 16: which build ran last
};

// The default endpoints of the six ranges (amounts 0), shared with the
// range-settings value's defaults.
extern const ColorRange DefaultRanges[RangeCount];

// Fills a record with its initial contents: every byte zero, the default
// ranges, channelControl 1 (no tables are built here).
void ResetAdjustStateDefaults(AdjustState& state);

// What a pixel kernel is handed.
struct KernelContext {
  const AdjustState* state;
  uint32_t count;  // pixels in the run
};

// Table builders.
// The lightness curve of one depth for `amount`, with its identity flag.
void SetLightnessCurve8(AdjustState& state, int32_t amount);
void SetLightnessCurveDeep(AdjustState& state, int32_t amount);
void BuildTables8(AdjustState& state);
void BuildTablesDeep(AdjustState& state);
void BuildColorizeTables8(AdjustState& state);
int32_t BuildColorizeTablesDeep(AdjustState& state);
