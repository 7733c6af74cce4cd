// The quality a JPEG file was written with, read from its luminance
// quantisation table, so that a rewritten file is encoded as the original
// was rather than at a writer's default.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tintora::host {

// 1..100: the quality whose scaled standard table is nearest to the file's
// (equal for files written with the standard tables, as most are); 0 when the
// bytes hold no 8-bit luminance table before the image data.
int32_t JpegQualityOf(std::span<const unsigned char> bytes);

// The same for a file's first megabyte, where the tables are; 0 when it
// cannot be read.
int32_t JpegQualityOfFile(const std::string& path);

}  // namespace tintora::host
