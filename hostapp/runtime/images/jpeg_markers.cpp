#include "runtime/images/jpeg_markers.h"

#include <algorithm>
#include <map>

namespace tintora::host {
namespace {

// Text attributes share the EXIF, XMP, IPTC and comment segments; below this
// together they fit each of them with room for the segments' own fields.
constexpr size_t MaxMetadataBytes = 48000;
// The ICC profile is split across up to 255 segments of 65519 bytes.
constexpr size_t MaxIccBytes = size_t{255} * 65519;
// Kinds named on the note before the rest are counted.
constexpr size_t NamedKinds = 8;

size_t BytesOf(const OIIO::ParamValue& value) {
  if (value.type() == OIIO::TypeString) {
    size_t bytes = 0;
    for (int i = 0; i < value.nvalues(); ++i) bytes += value.get_ustring(i).size();
    return bytes;
  }
  return value.datasize();
}

// An attribute's kind: its name up to the first colon ("Exif", "camera"),
// or the whole name without one.
std::string KindOf(const std::string& name) {
  return name.substr(0, name.find(':'));
}

// One line for what was left out: the attribute by name when it is one,
// else how many and of which kinds.
std::string LeftOutNote(const std::vector<std::string>& names, size_t bytes) {
  std::string note = "jpeg metadata segments hold at most 64 KB: ";
  if (names.size() == 1) return note + names[0] + " (" + std::to_string(bytes) + " bytes) left out";
  std::map<std::string, size_t> kinds;
  for (const std::string& name : names) ++kinds[KindOf(name)];
  std::vector<std::pair<std::string, size_t>> byCount(kinds.begin(), kinds.end());
  std::stable_sort(byCount.begin(), byCount.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string list;
  for (size_t k = 0; k < byCount.size() && k < NamedKinds; ++k) {
    list += (k == 0 ? "" : ", ") + byCount[k].first + " " + std::to_string(byCount[k].second);
  }
  if (byCount.size() > NamedKinds) {
    list += " and " + std::to_string(byCount.size() - NamedKinds) + " other kinds";
  }
  return note + std::to_string(names.size()) + " attributes (" + std::to_string(bytes) +
         " bytes) left out, the largest first (" + list + ")";
}

}  // namespace

void FitJpegMarkers(OIIO::ImageSpec& spec, std::vector<std::string>* notes) {
  OIIO::ParamValueList& attributes = spec.extra_attribs;
  std::vector<bool> drop(attributes.size(), false);
  std::vector<size_t> sizes(attributes.size());
  std::vector<size_t> shared;  // the attributes sharing the text segments
  size_t total = 0;
  for (size_t i = 0; i < attributes.size(); ++i) {
    const std::string name = attributes[i].name().string();
    sizes[i] = BytesOf(attributes[i]);
    if (name == "ICCProfile") {
      drop[i] = sizes[i] > MaxIccBytes;
    } else if (!name.starts_with("oiio:") && !name.starts_with("jpeg:")) {
      shared.push_back(i);
      total += sizes[i];
    }
  }
  // The largest go first, so that as many as can be are kept; of equal
  // sizes the earlier goes first.
  if (total > MaxMetadataBytes) {
    std::stable_sort(shared.begin(), shared.end(),
                     [&](size_t a, size_t b) { return sizes[a] > sizes[b]; });
    for (size_t i : shared) {
      if (total <= MaxMetadataBytes) break;
      total -= sizes[i];
      drop[i] = true;
    }
  }
  std::vector<std::string> names;
  size_t bytes = 0;
  OIIO::ParamValueList kept;
  for (size_t i = 0; i < attributes.size(); ++i) {
    if (!drop[i]) {
      kept.push_back(attributes[i]);
      continue;
    }
    names.push_back(attributes[i].name().string());
    bytes += sizes[i];
  }
  if (names.empty()) return;
  attributes.swap(kept);
  notes->push_back(LeftOutNote(names, bytes));
}

}  // namespace tintora::host
