// Colour made straight or premultiplied in a level about to be written, for
// a format whose files hold the other (PNG straight, OpenEXR premultiplied),
// so that a file never says something else of its colour than it holds.
#pragma once

#include <vector>

#include "runtime/images/image_file.h"

namespace tintora::host {

// The level with its `colour` channels multiplied by channel `alpha`
// (toPremultiplied) or divided by it, in float: the colour channels and alpha
// come back as float, so that the output's own type is reached in one
// rounding, every other channel as it was. Where alpha is 0 there is nothing
// to divide: the colour stays as stored, as a render leaves it
// (premultiplied_samples.h).
ImageLevel WithAlphaAssociation(const ImageLevel& level, const std::vector<int>& colour, int alpha,
                                bool toPremultiplied);

}  // namespace tintora::host
