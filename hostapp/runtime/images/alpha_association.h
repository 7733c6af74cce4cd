// Colour made straight or premultiplied in a level about to be written, for
// a format whose files hold the other (PNG straight, OpenEXR premultiplied),
// so that a file never says something else of its colour than it holds.
#pragma once

#include <vector>

#include "runtime/images/image_file.h"

namespace tintora::host {

// Multiplies the `colour` channels by channel `alpha` (toPremultiplied), or
// divides them by it, each value as a float and stored back in its own type.
// Where alpha is 0 there is nothing to divide: the colour stays as stored, as
// a render leaves it (premultiplied_samples.h).
void ConvertAlphaAssociation(ImageLevel& level, const std::vector<int>& colour, int alpha,
                             bool toPremultiplied);

}  // namespace tintora::host
