/*
 * Puts a rendered world back into a subimage in steps whose order matters: grey levels are
 * expanded first so that there are colour channels to fill, then the type is changed, and only
 * then is the front level stored and the rest rebuilt.
 */
#include "runtime/subimage_update.h"

#include "runtime/mip_levels.h"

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

bool FormatHoldsMixedTypes(const std::string& path) {
  auto output = OIIO::ImageOutput::create(path);
  // Reading the error clears what a failed create leaves pending, so a later caller does not
  // report it as its own.
  OIIO::geterror();
  return output && output->supports("channelformats");
}

std::string StoreRenderedWorld(const EffectWorld& world, ColourChannels channels,
                               ImageSubimage& subimage, const SubimageUpdate& update) {
  std::string note;
  if (channels.grey) {
    ColourChannels expanded;
    for (ImageLevel& level : subimage.levels) {
      // Each level starts from the grey layout, not from one already expanded.
      expanded = channels;
      level = ExpandGrey(level, expanded);
    }
    channels = expanded;
    note = "the grey image is processed and written as RGB" +
           std::string(channels.alpha >= 0 ? "A" : "");
  }
  if (update.format != OIIO::TypeUnknown) {
    for (ImageLevel& level : subimage.levels) {
      level = WithColourFormat(level, channels, update.format, update.mixedTypesHeld);
    }
  }
  StoreWorld(world, channels, subimage.levels.front());
  RebuildColourLevels(subimage, channels);
  return note;
}

}  // namespace tintora::host
