/*
 * Puts a rendered world into a subimage in three steps: begin, store into the top level, finish.
 * Beginning decides whether the shape or type changes; if so the work is done on a copy held in
 * the store, otherwise in the subimage itself. The `reshaped` flag carries that choice through the
 * later steps, which must be given the same subimage.
 */
#include "runtime/images/subimage_update.h"

#include "runtime/images/mip_levels.h"
#include "runtime/images/writer_limits.h"

namespace tintora::host {

OIIO::TypeDesc FileFormatForBits(int32_t bits) {
  switch (bits) {
    case 8:
      return OIIO::TypeDesc::UINT8;
    case 16:
      return OIIO::TypeDesc::UINT16;
    case 32:
      return OIIO::TypeDesc::FLOAT;
    default:
      return OIIO::TypeUnknown;
  }
}

// Creates a writer only to learn its format name; no file is opened. The geterror call clears the
// message a failed creation leaves behind. A format without a row in the limits table counts as
// not holding mixed types.
bool FormatHoldsMixedTypes(const std::string& path) {
  auto output = OIIO::ImageOutput::create(path);
  OIIO::geterror();
  if (!output) return false;
  const WriterLimits* limits = WriterLimitsOf(output->format_name());
  return limits != nullptr && limits->mixedTypes;
}

namespace {

void DropPixelDerivedAttributes(ImageSubimage& subimage) {
  for (ImageLevel& level : subimage.levels) ErasePixelDerivedAttributes(level.spec);
}

}  // namespace

SubimageStore BeginSubimageStore(const ImageSubimage& subimage, ColourChannels channels,
                                 const SubimageUpdate& update) {
  SubimageStore store;
  store.reshaped = channels.grey || update.format != OIIO::TypeUnknown;
  if (store.reshaped) store.subimage = subimage;
  if (channels.grey) {
    ColourChannels expanded;
    for (ImageLevel& level : store.subimage.levels) {
      // Each level starts from the grey layout again, since `expanded` comes back from the
      // previous level describing the RGB one.
      expanded = channels;
      level = ExpandGrey(level, expanded);
    }
    channels = expanded;
    store.note = "the grey image is processed and written as RGB" +
                 std::string(channels.alpha >= 0 ? "A" : "");
  }
  // Runs after the grey expansion, so that the new type goes to the red, green and blue channels
  // just made.
  if (update.format != OIIO::TypeUnknown) {
    for (ImageLevel& level : store.subimage.levels) {
      level = WithColourFormat(level, channels, update.format, update.mixedTypesHeld);
    }
  }
  store.channels = channels;
  return store;
}

// Needs at least one level. When reshaped, the reference points into the store, whose levels are
// moved away by FinishSubimageStore.
ImageLevel& StoreTopLevel(SubimageStore& store, ImageSubimage& subimage) {
  return (store.reshaped ? store.subimage : subimage).levels.front();
}

// Call once, after the whole top level is stored: the smaller levels are averaged from it, and the
// move at the end empties the store's copy.
void FinishSubimageStore(SubimageStore& store, ImageSubimage& subimage) {
  ImageSubimage& written = store.reshaped ? store.subimage : subimage;
  RebuildColourLevels(written, store.channels);
  DropPixelDerivedAttributes(written);
  if (store.reshaped) subimage = std::move(store.subimage);
}

std::string StoreRenderedWorld(const EffectWorld& world, ColourChannels channels,
                               ImageSubimage& subimage, const SubimageUpdate& update) {
  SubimageStore store = BeginSubimageStore(subimage, channels, update);
  StoreWorld(world, store.channels, StoreTopLevel(store, subimage));
  FinishSubimageStore(store, subimage);
  return store.note;
}

}  // namespace tintora::host
