#include "runtime/images/jpeg_markers.h"

#include <algorithm>

namespace tintora::host {
namespace {

constexpr int MaxJpegSide = 65500;
// Text attributes share the EXIF, XMP, IPTC and comment segments; below this
// together they fit each of them with room for the segments' own fields.
constexpr size_t MaxMetadataBytes = 48000;
// The ICC profile is split across up to 255 segments of 65519 bytes.
constexpr size_t MaxIccBytes = size_t{255} * 65519;

size_t BytesOf(const OIIO::ParamValue& value) {
  if (value.type() == OIIO::TypeString) {
    size_t bytes = 0;
    for (int i = 0; i < value.nvalues(); ++i) bytes += value.get_ustring(i).size();
    return bytes;
  }
  return value.datasize();
}

}  // namespace

std::string FitJpegMarkers(OIIO::ImageSpec& spec, std::vector<std::string>* notes) {
  if (spec.width > MaxJpegSide || spec.height > MaxJpegSide) {
    return "a JPEG file holds at most " + std::to_string(MaxJpegSide) + " pixels a side, not " +
           std::to_string(spec.width) + "x" + std::to_string(spec.height);
  }
  auto leaveOut = [&](const std::string& attribute, size_t bytes) {
    notes->push_back("jpeg metadata segments hold at most 64 KB: " + attribute + " (" +
                     std::to_string(bytes) + " bytes) left out");
    spec.erase_attribute(attribute);
  };
  if (const OIIO::ParamValue* icc = spec.find_attribute("ICCProfile")) {
    if (BytesOf(*icc) > MaxIccBytes) leaveOut("ICCProfile", BytesOf(*icc));
  }
  for (;;) {
    size_t total = 0;
    const OIIO::ParamValue* largest = nullptr;
    for (const OIIO::ParamValue& value : spec.extra_attribs) {
      const std::string name = value.name().string();
      if (name == "ICCProfile" || name.starts_with("oiio:") || name.starts_with("jpeg:")) continue;
      total += BytesOf(value);
      if (largest == nullptr || BytesOf(value) > BytesOf(*largest)) largest = &value;
    }
    if (total <= MaxMetadataBytes || largest == nullptr) return "";
    leaveOut(largest->name().string(), BytesOf(*largest));
  }
}

}  // namespace tintora::host
