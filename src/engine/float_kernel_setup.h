// What the float kernels work out once per call rather than per pixel: where
// the rows of the reconstruction start and the colourise intensities. Built
// without any instruction set's options, so the scalar and the vector kernels
// share one copy.
#pragma once

#include <cstdint>

// The smallest float t with t * 6 >= k in double precision, for k = 1..5:
// the rows of the reconstruction start there.
struct SixthStarts {
  float start[5];
};
const SixthStarts& FloatSixthStarts();

// Whether every entry of a hue-indexed table (HueTableSize entries) holds the
// same value: a look without range saturation or lightness gives such
// saturation and lightness tables, and the vector kernels then leave their
// reads out.
bool TableIsConstant(const int32_t* table);

// Whether the deep hue table is the circle turned by one shift: entry i is
// 16 i + entry 0, taken round the circle into 0..24575, as a look whose hues
// move by the master amount alone gives it. The vector kernels then work the
// entries out rather than read them.
bool HueTableIsTurned(const int32_t* table);

// The red intensity of hue position t (turns); green and blue read it a
// third and two thirds of a turn further.
float HueIntensity(float t);

// The hue position a third of a turn back, within 0..1.
float NextThird(float t);
