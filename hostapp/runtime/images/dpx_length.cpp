#include "runtime/images/dpx_length.h"

namespace tintora::host {
namespace {

constexpr size_t HeaderBytes = 1024;  // of the fields read here

struct Reader {
  std::span<const unsigned char> bytes;
  bool bigEndian;
  uint32_t U32(size_t at) const {
    const uint32_t a = bytes[at], b = bytes[at + 1], c = bytes[at + 2], d = bytes[at + 3];
    return bigEndian ? a << 24 | b << 16 | c << 8 | d : d << 24 | c << 16 | b << 8 | a;
  }
  uint16_t U16(size_t at) const {
    const uint16_t a = bytes[at], b = bytes[at + 1];
    return uint16_t(bigEndian ? a << 8 | b : b << 8 | a);
  }
};

// Components per pixel of an element's descriptor; 0 for user-defined
// layouts (0), which the reader misreads, and codes the format does not
// define.
uint32_t ComponentsOf(uint8_t descriptor) {
  if (descriptor >= 1 && descriptor <= 8) return 1;
  switch (descriptor) {
    case 50:
    case 101:
    case 102:
      return 3;
    case 51:
    case 52:
    case 103:
      return 4;
    case 100:
      return 2;
    default:
      return descriptor >= 150 && descriptor <= 156 ? descriptor - 148u : 0;
  }
}

// Fewest bytes a row of `components` values can take.
uint64_t RowBytes(uint64_t components, uint32_t bits, uint16_t packing) {
  if (bits == 10 && packing != 0) return (components + 2) / 3 * 4;
  if (bits == 12 && packing != 0) return components * 2;
  return (components * bits + 7) / 8;
}

}  // namespace

std::string CheckDpxLength(std::span<const unsigned char> header, uint64_t fileSize) {
  const bool bigEndian = header.size() >= 4 && header[0] == 'S' && header[1] == 'D' &&
                         header[2] == 'P' && header[3] == 'X';
  const bool littleEndian = header.size() >= 4 && header[0] == 'X' && header[1] == 'P' &&
                            header[2] == 'D' && header[3] == 'S';
  if (!bigEndian && !littleEndian) return "";  // not a DPX file: its reader says so
  if (header.size() < HeaderBytes) return "the file is shorter than a DPX header";
  Reader in{header, bigEndian};
  // The reader makes an attribute of the user data before anything else and
  // gives up the process on a size it cannot hold.
  const uint32_t userBytes = in.U32(32);
  if (userBytes != 0xFFFFFFFFu && userBytes > fileSize) {
    return "its header gives " + std::to_string(userBytes) +
           " bytes of user data, more than the file holds (damaged)";
  }
  const uint64_t width = in.U32(772);
  const uint64_t height = in.U32(776);
  const uint8_t descriptor = header[800];
  const uint32_t bits = header[803];
  const uint16_t packing = in.U16(804);
  const uint16_t encoding = in.U16(806);
  uint64_t offset = in.U32(808);
  if (offset == 0 || offset == 0xFFFFFFFFu) offset = in.U32(4);
  const uint32_t components = ComponentsOf(descriptor);
  if (components == 0) {
    return "its image element has descriptor " + std::to_string(descriptor) +
           ", a pixel layout that is not read here";
  }
  if (encoding != 0 || width == 0 || height == 0) return "";
  if (bits != 1 && bits != 8 && bits != 10 && bits != 12 && bits != 16 && bits != 32 &&
      bits != 64) {
    return "its header gives " + std::to_string(bits) +
           " bits per value, which DPX files do not hold";
  }
  const uint64_t needed = RowBytes(width * components, bits, packing) * height;
  if (offset > fileSize || fileSize - offset < needed) {
    return "it holds less pixel data than its header describes (damaged or cut short)";
  }
  return "";
}

}  // namespace tintora::host
