#include "runtime/images/header_checks.h"

#include <fstream>
#include <vector>

#include "runtime/images/dpx_length.h"
#include "runtime/images/exr_header.h"

namespace tintora::host {
namespace {

// Enough for the headers of any file seen in practice; headers longer than
// this are left to the readers' own checks.
constexpr size_t HeadBytes = size_t{1} << 20;

}  // namespace

std::string CheckHeaderBeforeReading(const std::string& path, int64_t maxPixels,
                                     int64_t maxTileBytes, int64_t maxSubimages,
                                     int64_t maxAttributes) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return "";  // the reader says why
  const uint64_t size = uint64_t(file.tellg());
  file.seekg(0);
  std::vector<unsigned char> head(std::min<uint64_t>(size, HeadBytes));
  file.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
  head.resize(size_t(file.gcount()));
  if (std::string problem = CheckDpxLength(head, size); !problem.empty()) return problem;
  return CheckExrHeader(head, maxPixels, maxTileBytes, maxSubimages, maxAttributes);
}

}  // namespace tintora::host
