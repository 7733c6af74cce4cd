// DPX files whose header promises more pixel data than they hold, or a
// layout the reader misreads, are refused before the image library decodes
// them; sound 8, 10 and 16-bit files are read.

#include <fstream>
#include <iterator>

#include "image_fixtures.h"
#include "runtime/dpx_length.h"

namespace image_files {
namespace {

using DpxHeader = ImageFileTest;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<unsigned char> Bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Store(const std::string& path, const std::vector<unsigned char>& bytes) {
  // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
  // before a render opens the file.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The bytes are the whole file here, so their count doubles as the file size. An empty result
// means the header was accepted.
std::string Check(const std::vector<unsigned char>& bytes) {
  return tintora::host::CheckDpxLength(bytes, bytes.size());
}

TEST_F(DpxHeader, SoundFilesOfEveryDepthPass) {
  const OIIO::TypeDesc UInt8 = OIIO::TypeDesc::UINT8, UInt16 = OIIO::TypeDesc::UINT16;
  for (const int bits : {8, 10, 12, 16}) {
    SCOPED_TRACE(bits);
    const OIIO::TypeDesc type = bits == 8 ? UInt8 : UInt16;
    Level level = Filled(MakeSpec(7, 5, {{"R", type}, {"G", type}, {"B", type}}));
    // Depths of 10 and 12 bits travel in 16-bit channels, and this attribute asks the writer for
    // the narrower packing.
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
  ASSERT_EQ(Check(good), "");
  // The first image element's descriptor is byte 800, its bit size 803.
  struct Case {
    const char* name;
    size_t at;  // byte changed, or the length cut to when `cut`
    unsigned char value;
    bool cut;
    const char* says;
  };
  // Descriptor 51 declares four values per pixel where the file has three: the 48 pixels would
  // need 192 values, but only 144 are stored. The cut of 4 bytes drops the end of the pixel data,
  // while 900 bytes end inside the header itself.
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
    if (c.cut) {
      bytes.resize(c.at);
    } else {
      bytes[c.at] = c.value;
    }
    // The header check is tried directly first, then the same bytes go through the whole program.
    EXPECT_NE(Check(bytes).find(c.says), std::string::npos) << Check(bytes);
    Store(Path(c.name), bytes);
    const ProgramRun run = Render(Path(c.name), Path("out.png"));
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(Lines(run.out).size(), 1u) << run.out;
    EXPECT_NE(run.out.find(Path(c.name)), std::string::npos) << run.out;
    // A refused input must not leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(Path("out.png")));
  }
}

}  // namespace
}  // namespace image_files
