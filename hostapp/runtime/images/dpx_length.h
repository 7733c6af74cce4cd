// The image library's DPX reader trusts the header's description of the
// pixel data and reads past its buffers when the file holds less than the
// header promises, so DPX files are measured against their header first.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tintora::host {

// Empty when the first image element's data fits in a file of `fileSize`
// bytes whose first 1024 bytes (at least) are `header`, or when the header
// describes data this check cannot size (run-length encoded); else why the
// file is damaged.
std::string CheckDpxLength(std::span<const unsigned char> header, uint64_t fileSize);

}  // namespace tintora::host
