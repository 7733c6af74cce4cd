// What the float kernels work out once per call rather than per pixel: where
// the rows of the reconstruction start and the colourise intensities. Built
// without any instruction set's options, so the scalar and the vector kernels
// share one copy.
#pragma once

// The smallest float t with t * 6 >= k in double precision, for k = 1..5:
// the rows of the reconstruction start there.
struct SixthStarts {
  float start[5];
};
const SixthStarts& FloatSixthStarts();

// The red intensity of hue position t (turns); green and blue read it a
// third and two thirds of a turn further.
float HueIntensity(float t);

// The hue position a third of a turn back, within 0..1.
float NextThird(float t);
