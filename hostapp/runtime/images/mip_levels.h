// MIP levels below a rendered top level: their red, green and blue are made
// again from the level above by averaging, so that every level shows the
// effect; their other channels, alpha included, stay as the file had them.
#pragma once

#include "runtime/images/image_channels.h"
#include "runtime/images/image_file.h"

namespace tintora::host {

void RebuildColourLevels(ImageSubimage& subimage, const ColourChannels& channels);

}  // namespace tintora::host
