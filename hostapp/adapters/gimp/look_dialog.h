// The plug-in's dialog: a look from the library or a file, the three master
// sliders moving it, and GIMP's preview of the drawable rendered through
// the effect.
#pragma once

#include <cstdint>

#include "look_effect.h"
#include "tintora_files.h"

namespace tintora::gimp {

// Shows the dialog starting from `choice`; true with the chosen look and
// shift when the user applies it.
bool RunLookDialog(int32_t image, int32_t drawable, const TintoraFiles& files, LookChoice* choice);

}  // namespace tintora::gimp
