// OpenEXR's reader allocates for the tiles and lines its header declares
// while it opens a file, before any size can be checked, so the header is
// read here first: a tiny file declaring gigapixel tiles or lines is refused
// before the library sees it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tintora::host {

// Empty when `bytes` (a file's start) is no OpenEXR file, when every part's
// data window holds at most `maxPixels` pixels and every tile at most
// `maxTileBytes`, there are at most `maxParts` parts and `maxAttributes`
// attributes in each header, or when the headers run past `bytes` (the
// reader checks the rest); else why the file is refused.
std::string CheckExrHeader(std::span<const unsigned char> bytes, int64_t maxPixels,
                           int64_t maxTileBytes, int64_t maxParts = INT64_MAX,
                           int64_t maxAttributes = INT64_MAX);

}  // namespace tintora::host
