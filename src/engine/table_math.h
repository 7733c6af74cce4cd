// Arithmetic shared by the adjustment table builders: amount conversions,
// endpoint positions, the range profile and the lightness curves.
//
// Every conversion accepts any int32: amounts outside the controls' domain
// (a loaded or interpolated settings value may hold them) are brought into it
// here, so a build never divides by zero, overflows or leaves the tables'
// value ranges. Within the domain the results are the documented ones.
#pragma once

#include <cstdint>

// Saturation and lightness amounts are percentages, -100..100.
int32_t ClampPercent(int32_t amount);

// An endpoint or hue in degrees, wrapped into 0..359.
int32_t WrapDegrees(int32_t degrees);

// Hue amount reduced to -180..180; both 180 and -180 stay as they are.
int32_t ReduceHue(int32_t hue);

// 256 leaves the saturation unchanged, 0 is grey, at most 32767.
int32_t SaturationFactor(int32_t amount);

// Hue shift in 8-bit index units (1530 per turn) and deep steps (24576 per turn).
int32_t HueShift8(int32_t hue);
int32_t HueShiftDeep(int32_t hue);

// A range's saturation term: added to the master factor it gives the master
// factor multiplied by the range's factor.
int32_t SaturationTerm(int32_t amount, int32_t masterFactor);

// A range's lightness term, -8191..8192 (8192 is +100 %).
int32_t LightnessTerm(int32_t amount);

// Endpoint degrees as a position on the 8-bit circle (0..1529) or on the deep
// table (0..1536).
int32_t EndpointPosition8(int32_t degrees);
int32_t EndpointPositionDeep(int32_t degrees);

// Writes a rounded linear ramp from startValue at position a to endValue at
// position b, going forward around a circle of n positions.
void Ramp(int32_t a, int32_t b, int32_t startValue, int32_t endValue, int32_t n, int32_t* out);

// Adds one range's trapezoid of height v to the positions of `table` it
// covers on a circle of n positions (at most 1537), clamping every sum to
// lo..hi. Endpoint positions must lie in 0..n-1.
void AddRangeProfile(int32_t* table, int32_t n, int32_t v, const int32_t endpoints[4], int32_t lo,
                     int32_t hi);

// The 8-bit lightness curve (256 entries) for a lightness amount.
void BuildLightnessCurve8(uint8_t* curve, int32_t amount);

// The deep lightness curve (4097 entries, entry i for the input 8*i) for a
// lightness amount, on the full scale `full` (32768).
void BuildLightnessCurveDeep(uint16_t* curve, int32_t amount, uint16_t full);
