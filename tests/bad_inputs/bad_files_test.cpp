// Damaged and unsuitable input files: each is refused with one line naming
// it, nothing is written, and the input is left as it was.

#include <zlib.h>

#include <cstring>
#include <functional>

#include "bad_files.h"

namespace {

std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes) {
  bytes.resize(bytes.size() / 2);
  return bytes;
}

// The format's first bytes (so that the file is taken for one) followed by
// noise in place of the rest.
std::vector<uint8_t> Scrambled(std::vector<uint8_t> bytes, size_t keep) {
  for (size_t i = keep; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 151 + 77);
  return bytes;
}

void Append32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void AppendChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Append32(out, uint32_t(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  Append32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// A well-formed PNG whose header claims width x height pixels of RGB.
std::vector<uint8_t> PngClaiming(uint32_t width, uint32_t height) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  Append32(header, width);
  Append32(header, height);
  header.insert(header.end(), {8, 2, 0, 0, 0});
  AppendChunk(png, "IHDR", header);
  uint8_t raw[16] = {};
  uLongf size = compressBound(sizeof raw);
  std::vector<uint8_t> packed(size);
  compress(packed.data(), &size, raw, sizeof raw);
  packed.resize(size);
  AppendChunk(png, "IDAT", packed);
  AppendChunk(png, "IEND", {});
  return png;
}

using BadInputFiles = BadInputTest;

TEST_F(BadInputFiles, DamagedImagesAreRefusedByName) {
  struct Case {
    const char* name;
    const char* good;  // the image it is made from; null: made from nothing
    std::function<std::vector<uint8_t>(std::vector<uint8_t>)> damage;
  };
  const Case cases[] = {
      {"cut.png", "a.png", Truncated},
      {"cut.tif", "a.tif", Truncated},
      {"cut.exr", "a.exr", Truncated},
      {"cut.jpg", "a.jpg", Truncated},
      {"noise.png", "a.png", [](auto b) { return Scrambled(b, 8); }},
      {"noise.tif", "a.tif", [](auto b) { return Scrambled(b, 4); }},
      {"noise.exr", "a.exr", [](auto b) { return Scrambled(b, 4); }},
      {"noise.jpg", "a.jpg", [](auto b) { return Scrambled(b, 4); }},
      {"empty.png", nullptr, [](auto) { return std::vector<uint8_t>{}; }},
      {"words.png", nullptr,
       [](auto) { return std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'g'}; }},
      {"words.txt", nullptr,
       [](auto) {
         return std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'};
       }},
      {"huge.png", nullptr, [](auto) { return PngClaiming(100000, 100000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> good =
        c.good != nullptr ? ReadBytes(WriteGood(c.good)) : std::vector<uint8_t>{};
    const std::string input = WriteBytes(c.name, c.damage(good));
    const std::vector<uint8_t> before = ReadBytes(input);
    const std::string output = Path("out.png");
    ExpectRefused(Tintora("render " + input + " " + output), input, output);
    EXPECT_EQ(ReadBytes(input), before);
  }
}

TEST_F(BadInputFiles, FoldersAndMissingFilesAreRefusedByName) {
  std::filesystem::create_directories(Path("folder.png"));
  for (const std::string& input : {Path("folder.png"), Path("missing.png")}) {
    ExpectRefused(Tintora("render " + input + " " + Path("out.png")), input, Path("out.png"));
  }
}

TEST_F(BadInputFiles, PixelLimitIsASetting) {
  const std::string input = WriteGood("a.png", 64, 48);
  const std::string output = Path("out.png");
  const ProgramRun refused = Tintora("render --max-pixels 3071 " + input + " " + output);
  ExpectRefused(refused, input, output);
  EXPECT_NE(refused.out.find("3071"), std::string::npos) << refused.out;
  EXPECT_EQ(Tintora("render --max-pixels 3072 " + input + " " + output).status, 0);
  EXPECT_TRUE(std::filesystem::exists(output));
}

}  // namespace
