// A rendered world put back into the subimage it was made from: the colour
// channels of its top level replaced, grey made RGB, the colour channels'
// type changed if asked, and the MIP levels below made again.
#pragma once

#include <string>

#include "runtime/core/world.h"
#include "runtime/images/image_channels.h"
#include "runtime/images/image_file.h"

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

// The same in steps, for a subimage rendered band by band: the subimage as it
// will be written, its top level taking the rendered bands (StoreWorld with
// `channels`) while the bands still to render are read from the subimage as
// it was, then its MIP levels made again.
struct SubimageStore {
  bool reshaped = false;    // false: the bands go back into the subimage itself
  ImageSubimage subimage;   // when reshaped: the subimage in its new shape
  ColourChannels channels;  // the colour channels of the shape written
  std::string note;         // as StoreRenderedWorld says
};
SubimageStore BeginSubimageStore(const ImageSubimage& subimage, ColourChannels channels,
                                 const SubimageUpdate& update = {});
// The top level the rendered bands go into.
ImageLevel& StoreTopLevel(SubimageStore& store, ImageSubimage& subimage);
// Makes the MIP levels again and puts the new shape in place.
void FinishSubimageStore(SubimageStore& store, ImageSubimage& subimage);

// The type files of 8, 16 and 32 bits per channel store; TypeUnknown for 0.
OIIO::TypeDesc FileFormatForBits(int32_t bits);

// Whether the writer of `path`'s format holds channels of different types.
bool FormatHoldsMixedTypes(const std::string& path);

}  // namespace tintora::host
