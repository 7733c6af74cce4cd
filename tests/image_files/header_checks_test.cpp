// Files whose header would have the image library's reader misread or
// allocate far more than the file holds are refused before the reader opens
// them: DPX files promising more pixel data than they hold or a layout the
// reader misreads, OpenEXR files declaring huge tiles or data windows. Sound
// files pass.

#include <algorithm>
#include <fstream>
#include <iterator>

#include "image_fixtures.h"
#include "runtime/images/dpx_length.h"
#include "runtime/images/exr_header.h"

namespace image_files {
namespace {

using DpxHeader = ImageFileTest;
using ExrHeader = ImageFileTest;

// Reads through stream buffer iterators, so every byte is kept as it is, whitespace included. A
// file that cannot be opened gives an empty vector, not an error.
std::vector<unsigned char> Bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that is closed at the end of the statement, so the bytes are in the
// file before Render starts the program on it.
void Store(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The buffer's own size stands for the file's length, so a damaged header can be checked in memory
// before any file is written.
std::string Check(const std::vector<unsigned char>& bytes) {
  return tintora::host::CheckDpxLength(bytes, bytes.size());
}

// Each depth is tried on the check alone and then through the whole program, since a sound file
// has to get past both.
TEST_F(DpxHeader, SoundFilesOfEveryDepthPass) {
  const OIIO::TypeDesc UInt8 = OIIO::TypeDesc::UINT8, UInt16 = OIIO::TypeDesc::UINT16;
  for (const int bits : {8, 10, 12, 16}) {
    SCOPED_TRACE(bits);
    // Only 8-bit values are held in bytes. The 10, 12 and 16-bit ones are all held as 16-bit
    // values, and oiio:BitsPerSample tells the writer how many bits to store.
    const OIIO::TypeDesc type = bits == 8 ? UInt8 : UInt16;
    // The odd size makes rows that do not end on a 32-bit word: 7 pixels of 3 values are 21 bytes
    // at 8 bits and 42 at 16.
    Level level = Filled(MakeSpec(7, 5, {{"R", type}, {"G", type}, {"B", type}}));
    level.spec.attribute("oiio:BitsPerSample", bits);
    Write(Path("in.dpx"), level);
    EXPECT_EQ(Check(Bytes(Path("in.dpx"))), "");
    EXPECT_EQ(Render(Path("in.dpx"), Path("out.dpx")).status, 0);
  }
}

TEST_F(DpxHeader, DamagedHeadersAreRefusedInOneLine) {
  Level level = Filled(MakeSpec(8, 6,
                                {{"R", OIIO::TypeDesc::UINT16},
                                 {"G", OIIO::TypeDesc::UINT16},
                                 {"B", OIIO::TypeDesc::UINT16}}));
  level.spec.attribute("oiio:BitsPerSample", 10);
  Write(Path("good.dpx"), level);
  const std::vector<unsigned char> good = Bytes(Path("good.dpx"));
  // The undamaged file must pass first, so that each refusal below can only come from the one
  // change its case makes.
  ASSERT_EQ(Check(good), "");
  // The first image element's descriptor is byte 800, its bit size 803.
  struct Case {
    const char* name;
    size_t at;  // byte changed, or the length cut to when `cut`
    unsigned char value;
    bool cut;
    const char* says;
  };
  // Each case damages one thing. With descriptor 51 the 48 pixels need four values each, 192 in
  // all, where the file holds 144. The short file loses only its last 4 bytes, which shows that a
  // small shortfall is noticed too.
  const Case cases[] = {
      {"rgba.dpx", 800, 51, false, "less pixel data than its header describes"},
      {"user_defined.dpx", 800, 0, false, "descriptor 0"},
      {"unknown.dpx", 800, 49, false, "descriptor 49"},
      {"bits.dpx", 803, 11, false, "11 bits per value"},
      {"short.dpx", good.size() - 4, 0, true, "less pixel data"},
      {"header_only.dpx", 900, 0, true, "shorter than a DPX header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes = good;
    // A cut case uses `at` as the new length and ignores `value`; the others keep the length and
    // change one byte.
    if (c.cut) {
      bytes.resize(c.at);
    } else {
      bytes[c.at] = c.value;
    }
    EXPECT_NE(Check(bytes).find(c.says), std::string::npos) << Check(bytes);
    Store(Path(c.name), bytes);
    // The same bytes go through the program, which must fail with a single line that names the
    // file and leave no output behind.
    const ProgramRun run = Render(Path(c.name), Path("out.png"));
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(Lines(run.out).size(), 1u) << run.out;
    EXPECT_NE(run.out.find(Path(c.name)), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(Path("out.png")));
  }
}

// Where the value of the header attribute `name` of type `type` starts.
size_t ValueOf(const std::vector<unsigned char>& bytes, const std::string& name,
               const std::string& type) {
  // OpenEXR stores an attribute as its name and type, each ended by a zero byte, then a 4-byte
  // size, then the value. For "tiles" and "tiledesc" the key is 15 bytes, so the value starts 19
  // bytes after the match. Zero can mean "not found" because a value never starts there.
  std::string key = name;
  key.push_back('\0');
  key += type;
  key.push_back('\0');
  const auto found = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
  return found == bytes.end() ? 0 : size_t(found - bytes.begin()) + key.size() + 4;
}

// Writes the lowest byte first, as OpenEXR stores integers, whatever the machine's own order.
// Going through uint32_t keeps negative values well defined: -5 becomes FB FF FF FF. All four
// bytes must already exist.
void PutInt32(std::vector<unsigned char>& bytes, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

TEST_F(ExrHeader, HugeTilesAndWindowsAreRefusedBeforeTheReaderOpens) {
  Level level = Filled(MakeSpec(
      32, 16,
      {{"R", OIIO::TypeDesc::HALF}, {"G", OIIO::TypeDesc::HALF}, {"B", OIIO::TypeDesc::HALF}}));
  // Without a tile size the file would be written in scanlines and have no "tiles" attribute to
  // damage.
  level.spec.tile_width = level.spec.tile_height = 16;
  Write(Path("good.exr"), level);
  const std::vector<unsigned char> good = Bytes(Path("good.exr"));
  constexpr int64_t MaxPixels = int64_t{1} << 27, MaxTile = int64_t{256} << 20;
  ASSERT_EQ(tintora::host::CheckExrHeader(good, MaxPixels, MaxTile), "");
  const size_t tiles = ValueOf(good, "tiles", "tiledesc");
  const size_t window = ValueOf(good, "dataWindow", "box2i");
  // A failed lookup must stop the test here, or the cases would overwrite the start of the file
  // instead of the attribute.
  ASSERT_NE(tiles, 0u);
  ASSERT_NE(window, 0u);
  struct Case {
    const char* name;
    size_t at;
    int32_t value;
    const char* says;
  };
  // A tiledesc starts with the tile's width and then its height, hence `tiles + 4`. A box2i holds
  // the minimum x and y, then the maximum x and y, so `window + 8` is the right edge and `window +
  // 12` the bottom one. A bottom of -5 lies above the top at 0, which inverts the window.
  const Case cases[] = {
      {"tiles.exr", tiles, 70000, "tiles of 70000x16"},
      {"square_tiles.exr", tiles + 4, 100000, "tiles of 16x100000"},
      {"zero_tiles.exr", tiles, 0, "tiles of 0x16"},
      {"wide.exr", window + 8, 2000000000, "larger than the limit of"},
      {"inverted.exr", window + 12, -5, "empty or inverted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes = good;
    PutInt32(bytes, c.at, c.value);
    const std::string problem = tintora::host::CheckExrHeader(bytes, MaxPixels, MaxTile);
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    Store(Path(c.name), bytes);
    const ProgramRun run = Render(Path(c.name), Path("out.exr"));
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(Lines(run.out).size(), 1u) << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
  }
  // A header cut short is left to the reader, which refuses the file itself.
  const std::vector<unsigned char> cut(good.begin(), good.begin() + long(tiles));
  // The copy ends where the tile sizes would begin, so the attribute is announced but its value is
  // absent. An empty answer here means no objection, not a sound file.
  EXPECT_EQ(tintora::host::CheckExrHeader(cut, MaxPixels, MaxTile), "");
}

}  // namespace
}  // namespace image_files
