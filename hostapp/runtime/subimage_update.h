// A rendered world put back into the subimage it was made from: the colour
// channels of its top level replaced, grey made RGB, the colour channels'
// type changed if asked, and the MIP levels below made again.
#pragma once

#include <string>

#include "runtime/image_channels.h"
#include "runtime/image_file.h"
#include "runtime/world.h"

namespace tintora::host {

struct SubimageUpdate {
  // The colour channels' type in the output; TypeUnknown keeps theirs.
  OIIO::TypeDesc format = OIIO::TypeUnknown;
  // Whether the output format holds channels of different types; if not, a
  // new type is given to every channel.
  bool mixedTypesHeld = true;
};

// Returns a note when the subimage changed shape (grey written as RGB), else "".
std::string StoreRenderedWorld(const EffectWorld& world, ColourChannels channels,
                               ImageSubimage& subimage, const SubimageUpdate& update = {});

// The type files of 8, 16 and 32 bits per channel store; TypeUnknown for 0.
OIIO::TypeDesc FileFormatForBits(int32_t bits);

// Whether the writer of `path`'s format holds channels of different types.
bool FormatHoldsMixedTypes(const std::string& path);

}  // namespace tintora::host
