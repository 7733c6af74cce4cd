// Checks of a file's header made before an image library reader opens it,
// for the readers that trust their headers enough to allocate, read past
// their buffers or end the process on a damaged one (DPX, OpenEXR).
#pragma once

#include <cstdint>
#include <string>

namespace tintora::host {

// Empty when the file may be handed to its reader, else why not.
std::string CheckHeaderBeforeReading(const std::string& path, int64_t maxPixels,
                                     int64_t maxTileBytes, int64_t maxSubimages,
                                     int64_t maxAttributes);

}  // namespace tintora::host
