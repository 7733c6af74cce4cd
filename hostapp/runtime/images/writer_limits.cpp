#include "runtime/images/writer_limits.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace tintora::host {
namespace {

using Base = OIIO::TypeDesc::BASETYPE;

constexpr uint32_t Counts(std::initializer_list<int> counts) {
  uint32_t bits = 0;
  for (int n : counts) bits |= uint32_t{1} << n;
  return bits;
}

constexpr uint32_t Types(std::initializer_list<Base> types) {
  uint32_t bits = 0;
  for (Base type : types) bits |= uint32_t{1} << type;
  return bits;
}

constexpr uint32_t Grey = Counts({1});
constexpr uint32_t UpToFour = Counts({1, 2, 3, 4});

using enum ChannelNaming;
constexpr AlphaConvention NoAlpha = AlphaConvention::None;
constexpr AlphaConvention Straight = AlphaConvention::Straight;
constexpr AlphaConvention Premultiplied = AlphaConvention::Premultiplied;
constexpr AlphaConvention Labelled = AlphaConvention::Labelled;
constexpr WindowPlace NoWindow = WindowPlace::None;
constexpr WindowPlace AtZero = WindowPlace::AtZero;
constexpr WindowPlace NonNegative = WindowPlace::NonNegative;
constexpr WindowPlace Anywhere = WindowPlace::Anywhere;
constexpr Base U8 = OIIO::TypeDesc::UINT8;
constexpr Base U16 = OIIO::TypeDesc::UINT16;
constexpr Base U32 = OIIO::TypeDesc::UINT32;
constexpr Base Half = OIIO::TypeDesc::HALF;
constexpr Base Float = OIIO::TypeDesc::FLOAT;

// As tried on OpenImageIO 2.4. Left out: the writers that end the process or
// write files their own readers cannot read (JPEG 2000, FITS), the palette
// and icon formats (GIF, ICO) and those that are no image files (zfile,
// null, term). Cineon has no writer.
constexpr WriterLimits Rows[] = {
    // format, naming, channel counts, alpha, types, others as, mixed types,
    // subimages, MIP levels, tiles, data origin, display window, largest side,
    // keeps its own copy of the image
    {"openexr", ByName, AnyChannelCount, Premultiplied, Types({Half, Float, U32}), Half, true, true,
     true, true, Anywhere, Anywhere, 0},
    {"tiff", ByPlaceWithExtras, AnyChannelCount, Labelled, Types({U8, U16, U32, Float}), Float,
     false, true, false, true, NonNegative, AtZero, 0},
    {"png", ByPlace, UpToFour, Straight, Types({U8, U16}), U8, false, false, false, false, Anywhere,
     NoWindow, 0},
    {"jpeg", ByPlace, Grey | Counts({3}), NoAlpha, Types({U8}), U8, false, false, false, false,
     AtZero, NoWindow, 65500},
    // Two channels, or more than four, end the process in its writer; a
    // second image element is written with the first one's shape.
    {"dpx", ByPlace, Counts({1, 3, 4}), Straight, Types({U8, U16, Float}), Float, false, false,
     false, false, NonNegative, AtZero, 0, true},
    {"targa", ByPlace, UpToFour, Straight, Types({U8}), U8, false, false, false, false, AtZero,
     NoWindow, 65535},
    {"bmp", ByPlace, Counts({1, 3, 4}), Straight, Types({U8}), U8, false, false, false, false,
     AtZero, NoWindow, 0},
    {"sgi", ByPlace, UpToFour, Straight, Types({U8, U16}), U16, false, false, false, false, AtZero,
     NoWindow, 65534},
    {"hdr", ByPlace, Counts({3}), NoAlpha, Types({Float}), Float, false, false, false, false,
     AtZero, NoWindow, 0},
    {"pnm", ByPlace, Grey | Counts({3}), NoAlpha, Types({U8}), U8, false, false, false, false,
     AtZero, NoWindow, 0},
    // A negative origin ends the process in its writer. HEIF has no row:
    // OpenImageIO 2.4's HEIF writer reads past the end of each row it is
    // given.
    {"webp", ByPlace, Counts({3, 4}), Straight, Types({U8}), U8, false, false, false, false, AtZero,
     NoWindow, 16383},
    {"iff", ByPlace, Counts({3, 4}), Straight, Types({U8, U16}), U16, false, false, false, false,
     Anywhere, NoWindow, 0},
    {"rla", ByPlace, UpToFour, Straight, Types({U8, U16, U32, Float}), Float, false, false, false,
     false, Anywhere, Anywhere, 32767},
};

}  // namespace

const WriterLimits* WriterLimitsOf(const std::string& format) {
  const auto row = std::find_if(std::begin(Rows), std::end(Rows),
                                [&](const WriterLimits& r) { return format == r.format; });
  return row == std::end(Rows) ? nullptr : row;
}

std::string WrittenFormats() {
  std::string list;
  for (const WriterLimits& row : Rows) list += (list.empty() ? "" : ", ") + std::string(row.format);
  return list;
}

const WriterLimits* WriterRowsBegin() {
  return std::begin(Rows);
}

const WriterLimits* WriterRowsEnd() {
  return std::end(Rows);
}

bool HoldsChannelCount(const WriterLimits& limits, int channels) {
  if (channels <= 0) return false;
  if (limits.channelCounts == AnyChannelCount) return true;
  return channels < 32 && ((limits.channelCounts >> channels) & 1) != 0;
}

OIIO::TypeDesc WrittenType(const WriterLimits& limits, OIIO::TypeDesc type) {
  const bool held = type.basetype < 32 && type.aggregate == OIIO::TypeDesc::SCALAR &&
                    ((limits.types >> type.basetype) & 1) != 0;
  return held ? type : OIIO::TypeDesc(limits.otherTypes);
}

std::string HeldTypes(const WriterLimits& limits) {
  std::vector<std::string> names;
  for (int base = 0; base < 32; ++base) {
    if ((limits.types >> base) & 1) names.push_back(OIIO::TypeDesc(Base(base)).c_str());
  }
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  }
  return list;
}

}  // namespace tintora::host
