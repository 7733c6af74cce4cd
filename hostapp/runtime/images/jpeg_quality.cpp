/*
 * Estimates a JPEG's quality setting by comparing its luminance table with the standard one scaled
 * to each quality from 1 to 100. The start of the file is read into memory, then a walk from
 * segment to segment looks for an 8-bit table with id 0, which is put into block order and
 * matched. Zero means no answer, whether the file cannot be opened, a segment is malformed or
 * image data comes first.
 */
#include "runtime/images/jpeg_quality.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <vector>

namespace tintora::host {
namespace {

// Where the n-th value of a table as stored (zig-zag order) sits in the 8x8
// block.
constexpr std::array<int, 64> NaturalOrder = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The standard's example luminance table, which quality settings scale.
constexpr std::array<int, 64> StandardLuminance = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

// Quality 75 gives scale 50, so entry 16 becomes (16 * 50 + 50) / 100 = 8; quality 25 gives scale
// 200 and 32. At quality 100 the scale is 0 and the lower clamp makes every entry 1.
int ScaledEntry(int entry, int quality) {
  const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
  const int value = (entry * scale + 50) / 100;
  return value < 1 ? 1 : value > 255 ? 255 : value;
}

int NearestQuality(const std::array<int, 64>& table) {
  int best = 0;
  int64_t bestDistance = std::numeric_limits<int64_t>::max();
  for (int quality = 1; quality <= 100; ++quality) {
    int64_t distance = 0;
    for (int i = 0; i < 64; ++i)
      distance += std::abs(table[i] - ScaledEntry(StandardLuminance[i], quality));
    // Strictly less, so of equally near qualities the lowest is kept.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = quality;
    }
  }
  return best;
}

}  // namespace

int32_t JpegQualityOf(std::span<const unsigned char> bytes) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return 0;
  size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (bytes[at] != 0xFF) return 0;
    const unsigned char marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return 0;  // image data: no table came first
    // Big-endian, counting its own two bytes but not the marker's, so the next marker is at `at +
    // 2 + length`.
    const size_t length = size_t{bytes[at + 2]} << 8 | bytes[at + 3];
    if (length < 2 || at + 2 + length > bytes.size()) return 0;
    if (marker == 0xDB) {
      size_t table = at + 4;
      const size_t end = at + 2 + length;
      // A segment may hold several tables, each led by a byte of precision and id: length 132 is 2
      // + 2 * 65, two 8-bit tables.
      while (table < end) {
        const int precision = bytes[table] >> 4;
        const int id = bytes[table] & 0x0F;
        const size_t size = precision == 0 ? 64 : 128;
        if (table + 1 + size > end) return 0;
        if (id == 0 && precision == 0) {
          std::array<int, 64> natural{};
          for (int i = 0; i < 64; ++i)
            natural[size_t(NaturalOrder[size_t(i)])] = bytes[table + 1 + size_t(i)];
          return NearestQuality(natural);
        }
        table += 1 + size;
      }
    }
    at += 2 + length;
  }
  return 0;
}

int32_t JpegQualityOfFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return 0;
  std::vector<unsigned char> head(size_t{1} << 20);
  file.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
  // Cut to the bytes really read, so that the bounds checks see the end of a short file and not
  // the buffer's zeros.
  head.resize(size_t(file.gcount()));
  return JpegQualityOf(head);
}

}  // namespace tintora::host
