/*
 * Walks the attributes of each header in a file's first bytes, notes the few that decide how much
 * a reader allocates, and judges them against the caller's limits. CheckExrHeader drives one
 * Cursor forward through the parts, fills a Part from the tile, data window and channel
 * attributes, and hands it to Judge when that header ends. Running out of bytes is no problem of
 * its own: the walk stops and returns an empty string. Parts and attributes are counted on the
 * way, so too many of them are refused before the rest is read.
 */
#include "runtime/images/exr_header.h"

#include <cstring>
#include <string_view>

namespace tintora::host {
namespace {

constexpr uint32_t MultipartFlag = 0x1000;

// A cursor over the headers; every read past the end fails.
struct Cursor {
  std::span<const unsigned char> bytes;
  size_t at = 0;

  // The view points into `bytes` and leaves out the terminating zero, which the cursor still steps
  // over. On failure neither the view nor the cursor changes.
  bool Text(std::string_view* text) {
    const unsigned char* start = bytes.data() + at;
    const void* end = std::memchr(start, 0, bytes.size() - at);
    if (end == nullptr) return false;
    *text = std::string_view(reinterpret_cast<const char*>(start),
                             static_cast<const unsigned char*>(end) - start);
    at += text->size() + 1;
    return true;
  }
  bool Int32(int32_t* value) {
    // `at` stays within the size, so the subtraction cannot wrap round.
    if (bytes.size() - at < 4) return false;
    uint32_t v = 0;
    // Values are little-endian: starting from the last byte, 01 02 00 00 gives 0x0201.
    for (int i = 3; i >= 0; --i) v = v << 8 | bytes[at + size_t(i)];
    *value = int32_t(v);
    at += 4;
    return true;
  }
};

int32_t ReadInt32(std::span<const unsigned char> value, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | value[at + size_t(i)];
  return int32_t(v);
}

// Bytes of one pixel of every channel of a channel list.
int64_t PixelBytesOf(std::span<const unsigned char> list) {
  // Each entry is a name, its zero and 16 bytes that begin with the sample type. Three half
  // channels add up to 6 bytes; an entry cut short ends the sum.
  int64_t bytes = 0;
  size_t at = 0;
  while (at < list.size() && list[at] != 0) {
    const void* end = std::memchr(list.data() + at, 0, list.size() - at);
    if (end == nullptr) break;
    at = size_t(static_cast<const unsigned char*>(end) - list.data()) + 1;
    if (list.size() - at < 16) break;
    bytes += ReadInt32(list, at) == 1 ? 2 : 4;  // half, or uint and float
    at += 16;
  }
  // An empty list counts as one 4-byte channel, so that the tile size in Judge is never multiplied
  // by 0.
  return bytes > 0 ? bytes : 4;
}

struct Part {
  bool tiled = false;
  int64_t tileWidth = 0, tileHeight = 0;
  bool windowed = false;
  int64_t width = 0, height = 0;
  int64_t pixelBytes = 4;
};

std::string Judge(const Part& part, int64_t maxPixels, int64_t maxTileBytes) {
  if (part.windowed && (part.width <= 0 || part.height <= 0)) {
    return "its data window is empty or inverted (damaged)";
  }
  // Dividing keeps the product from overflowing, and the check above has ruled out a height of 0.
  // With a limit of 100 and a height of 30 the quotient is 3: a width of 3 passes, 4 is refused.
  if (part.windowed && part.width > maxPixels / part.height) {
    return "its data window of " + std::to_string(part.width) + "x" + std::to_string(part.height) +
           " is larger than the limit of " + std::to_string(maxPixels) + " pixels";
  }
  // The sides are bounded before they are multiplied, which keeps the product of sides and pixel
  // bytes within 64 bits.
  if (part.tiled && (part.tileWidth <= 0 || part.tileHeight <= 0 || part.tileWidth > 65536 ||
                     part.tileHeight > 65536 ||
                     part.tileWidth * part.tileHeight * part.pixelBytes > maxTileBytes)) {
    return "its tiles of " + std::to_string(part.tileWidth) + "x" +
           std::to_string(part.tileHeight) + " are larger than any sound file's";
  }
  return "";
}

}  // namespace

std::string CheckExrHeader(std::span<const unsigned char> bytes, int64_t maxPixels,
                           int64_t maxTileBytes, int64_t maxParts, int64_t maxAttributes) {
  if (bytes.size() < 8 || bytes[0] != 0x76 || bytes[1] != 0x2f || bytes[2] != 0x31 ||
      bytes[3] != 0x01) {
    return "";
  }
  Cursor in{bytes, 4};
  int32_t version = 0;
  in.Int32(&version);
  const bool multipart = (uint32_t(version) & MultipartFlag) != 0;
  for (int64_t parts = 0;; ++parts) {
    Part part;
    std::string_view name;
    if (!in.Text(&name)) return "";
    if (name.empty()) return "";  // the end of the parts (or of a single header)
    // The reader's time grows faster than the count of either.
    if (parts >= maxParts) {
      return "it holds more than " + std::to_string(maxParts) +
             " parts, the limit of --max-subimages";
    }
    for (int64_t attributes = 1; !name.empty(); ++attributes) {
      if (attributes > maxAttributes) {
        return "a header holds more than " + std::to_string(maxAttributes) +
               " attributes, the limit of --max-attributes";
      }
      std::string_view type;
      int32_t size = 0;
      if (!in.Text(&type) || !in.Int32(&size)) return "";
      if (size < 0) return "an attribute of its header has a negative size (damaged)";
      // A value that runs past the bytes given ends the check here; subspan below needs the whole
      // of it.
      if (bytes.size() - in.at < size_t(size)) return "";
      const std::span<const unsigned char> value = bytes.subspan(in.at, size_t(size));
      in.at += size_t(size);
      if (name == "tiles" && type == "tiledesc" && size >= 8) {
        part.tiled = true;
        // Tile sides are unsigned: one with the top bit set becomes a large positive number, which
        // Judge refuses as over 65536.
        part.tileWidth = uint32_t(ReadInt32(value, 0));
        part.tileHeight = uint32_t(ReadInt32(value, 4));
      } else if (name == "dataWindow" && type == "box2i" && size >= 16) {
        part.windowed = true;
        // Both corners belong to the window, so 0 to 1919 is 1920 wide. The subtraction is done in
        // 64 bits because the corners may lie at opposite ends of the 32-bit range.
        part.width = int64_t(ReadInt32(value, 8)) - ReadInt32(value, 0) + 1;
        part.height = int64_t(ReadInt32(value, 12)) - ReadInt32(value, 4) + 1;
      } else if (name == "channels" && type == "chlist") {
        part.pixelBytes = PixelBytesOf(value);
      }
      if (!in.Text(&name)) return "";
    }
    // Judged once the header is complete, because the tile's byte size needs the channel list,
    // whichever of the two comes first.
    if (std::string problem = Judge(part, maxPixels, maxTileBytes); !problem.empty()) {
      return problem;
    }
    if (!multipart) return "";
  }
}

}  // namespace tintora::host
