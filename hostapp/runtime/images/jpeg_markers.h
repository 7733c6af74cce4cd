// The JPEG library ends the process when a header segment is too long (each
// holds at most 65533 bytes), so metadata bound for a JPEG file is fitted to
// its segments before the library sees it.
#pragma once

#include <OpenImageIO/imageio.h>

#include <string>
#include <vector>

namespace tintora::host {

// Leaves out attributes of `spec` too long for the file's segments, the
// largest first, in one pass, and says so on one note in `notes` (naming the
// attribute when it is one, else how many of which kinds).
void FitJpegMarkers(OIIO::ImageSpec& spec, std::vector<std::string>* notes);

}  // namespace tintora::host
