/*
 * Builds test images in memory, writes them with OpenImageIO, runs `tintora render` on them and
 * reads the results back for comparison. Pixels stay in each channel's stored type from end to
 * end, so tests can compare bytes and not just rounded values. The helpers that address pixels
 * take strides and offsets from the spec's native layout, which is what lets half and float
 * channels share a pixel. The fixture gives each test an empty folder, and the paths passed to
 * Write, Render and Read are normally made inside it.
 */
#include "image_fixtures.h"
#include "test_support/output_lines.h"

#include <cstring>

namespace image_files {

namespace fs = std::filesystem;

// `channels` must not be empty, because the first one's type becomes the format of the whole spec.
// Alpha and depth are recognised only by the exact names "A" and "Z"; a name such as "diffuse.A"
// stays an ordinary channel.
OIIO::ImageSpec MakeSpec(int width, int height, const std::vector<Channel>& channels) {
  OIIO::ImageSpec spec(width, height, int(channels.size()), channels.front().type);
  spec.channelnames.clear();
  bool mixed = false;
  for (size_t c = 0; c < channels.size(); ++c) {
    spec.channelnames.push_back(channels[c].name);
    spec.channelformats.push_back(channels[c].type);
    mixed |= channels[c].type != channels.front().type;
    if (channels[c].name == "A") spec.alpha_channel = int(c);
    if (channels[c].name == "Z") spec.z_channel = int(c);
  }
  // Per-channel formats are kept only when the types differ. Otherwise the list is emptied and
  // channelformat(c) falls back to the common format.
  if (!mixed) spec.channelformats.clear();
  spec.attribute("oiio:UnassociatedAlpha", 1);
  return spec;
}

Level Filled(const OIIO::ImageSpec& spec, int seed) {
  Level level{spec, std::vector<unsigned char>(spec.image_bytes(true))};
  const size_t stride = spec.pixel_bytes(true);
  for (int y = 0; y < spec.height; ++y) {
    for (int x = 0; x < spec.width; ++x) {
      // The row offset is computed as size_t so that a large image does not overflow int.
      unsigned char* pixel = level.pixels.data() + (size_t(y) * spec.width + x) * stride;
      for (int c = 0; c < spec.nchannels; ++c) {
        // Steps that differ by channel keep neighbouring pixels and channels
        // apart, so that colours are saturated and every channel varies.
        const int step = (x * (7 + 6 * c) + y * (11 + 4 * c) + 29 * c + 17 * seed) % 251;
        // The remainder runs from 0 to 250, so the value covers 0 to 1 with both ends included.
        // With seed 0, the pixel at x 1, y 0 gets 7/250 = 0.028 in channel 0 and (13 + 29)/250 =
        // 0.168 in channel 1.
        const float value = float(step) / 250.0f;
        OIIO::convert_pixel_values(OIIO::TypeFloat, &value, spec.channelformat(c),
                                   pixel + spec.pixel_bytes(0, c, true), 1);
      }
    }
  }
  return level;
}

// The file needs at least one subimage, and each subimage at least one level, since the first
// level's spec is taken from every one.
void Write(const std::string& path, const File& file) {
  auto output = OIIO::ImageOutput::create(path);
  ASSERT_NE(output, nullptr) << path << ": " << OIIO::geterror();
  std::vector<OIIO::ImageSpec> specs;
  for (const Subimage& subimage : file) specs.push_back(subimage.front().spec);
  // All subimages are announced in the first open because a multi-part OpenEXR file needs every
  // part's header before any pixels. That call also starts the first level, so the loop opens only
  // the later ones.
  bool ok = output->open(path, int(specs.size()), specs.data());
  for (size_t s = 0; ok && s < file.size(); ++s) {
    for (size_t m = 0; ok && m < file[s].size(); ++m) {
      if (s > 0 || m > 0) {
        ok = output->open(
            path, file[s][m].spec,
            m == 0 ? OIIO::ImageOutput::AppendSubimage : OIIO::ImageOutput::AppendMIPLevel);
      }
      // TypeUnknown tells the library that the buffer is already in the spec's own types, so
      // nothing is converted.
      ok = ok && output->write_image(OIIO::TypeUnknown, file[s][m].pixels.data());
    }
  }
  // close comes first in the expression so that it runs even after an earlier failure, and its own
  // failure counts as well.
  ok = output->close() && ok;
  ASSERT_TRUE(ok) << path << ": " << output->geterror();
}

void Write(const std::string& path, const Level& level) {
  Write(path, File{{level}});
}

File Read(const std::string& path) {
  OIIO::ImageSpec config;
  // Asks the reader not to multiply colour by an unassociated alpha, which would change the stored
  // values.
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto input = OIIO::ImageInput::open(path, &config);
  if (!input) {
    ADD_FAILURE() << path << ": " << OIIO::geterror();
    return {};
  }
  File file;
  // The number of subimages and levels is not asked for: each loop ends at the first seek that
  // fails.
  for (int s = 0; input->seek_subimage(s, 0); ++s) {
    Subimage& subimage = file.emplace_back();
    for (int m = 0; input->seek_subimage(s, m); ++m) {
      Level& level = subimage.emplace_back();
      level.spec = input->spec();
      level.pixels.resize(level.spec.image_bytes(true));
      if (!input->read_image(s, m, 0, level.spec.nchannels, OIIO::TypeUnknown,
                             level.pixels.data())) {
        ADD_FAILURE() << path << " subimage " << s << " level " << m << ": " << input->geterror();
        // A read failure drops the levels already read, so that no test compares half a file.
        return {};
      }
    }
  }
  return file;
}

// The two lists pair up by position, so they need the same length, and each of `channels` must
// exist in `level`. Only size, types and names carry over; the source's other attributes do not.
Level Pick(const Level& level, const std::vector<std::string>& channels,
           const std::vector<std::string>& names) {
  std::vector<Channel> picked;
  for (size_t c = 0; c < channels.size(); ++c) {
    picked.push_back({names[c], level.spec.channelformat(level.spec.channelindex(channels[c]))});
  }
  Level out{MakeSpec(level.spec.width, level.spec.height, picked), {}};
  out.pixels.resize(out.spec.image_bytes(true));
  const size_t inStride = level.spec.pixel_bytes(true);
  const size_t outStride = out.spec.pixel_bytes(true);
  // Copies one channel at a time, stepping by each image's own stride. If four halves and a float
  // come before "diffuse.R", it is read 12 bytes into each source pixel and written at byte 0 of
  // the new one.
  for (size_t c = 0; c < channels.size(); ++c) {
    const int from = level.spec.channelindex(channels[c]);
    const size_t inOffset = level.spec.pixel_bytes(0, from, true);
    const size_t outOffset = out.spec.pixel_bytes(0, int(c), true);
    const size_t size = level.spec.channelformat(from).size();
    for (size_t p = 0; p < size_t(level.spec.width) * level.spec.height; ++p) {
      std::memcpy(out.pixels.data() + p * outStride + outOffset,
                  level.pixels.data() + p * inStride + inOffset, size);
    }
  }
  return out;
}

std::vector<unsigned char> ChannelBytes(const Level& level, const std::string& name) {
  const int c = level.spec.channelindex(name);
  if (c < 0) return {};
  const size_t stride = level.spec.pixel_bytes(true);
  const size_t offset = level.spec.pixel_bytes(0, c, true);
  const size_t size = level.spec.channelformat(c).size();
  std::vector<unsigned char> bytes;
  for (size_t p = 0; p < size_t(level.spec.width) * level.spec.height; ++p) {
    const unsigned char* at = level.pixels.data() + p * stride + offset;
    bytes.insert(bytes.end(), at, at + size);
  }
  return bytes;
}

std::vector<float> ChannelValues(const Level& level, const std::string& name) {
  const int c = level.spec.channelindex(name);
  if (c < 0) return {};
  // Packing the channel first lets the conversion run over one contiguous array. Integer types
  // come out scaled, so 255 in UINT8 becomes 1.0.
  const std::vector<unsigned char> bytes = ChannelBytes(level, name);
  std::vector<float> values(size_t(level.spec.width) * level.spec.height);
  OIIO::convert_pixel_values(level.spec.channelformat(c), bytes.data(), OIIO::TypeFloat,
                             values.data(), int(values.size()));
  return values;
}

std::vector<std::string> ChannelTypes(const OIIO::ImageSpec& spec) {
  std::vector<std::string> types;
  for (int c = 0; c < spec.nchannels; ++c) types.push_back(spec.channelformat(c).c_str());
  return types;
}

std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
  return OutputLines(text, prefix);
}

void ImageFileTest::SetUp() {
  // The folder is named after the test alone, without its suite, so test names must differ between
  // suites that may run at the same time. Anything left by an interrupted run is removed first.
  folder = fs::path(::testing::TempDir()) /
           ("tintora_image_files_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  fs::remove_all(folder);
  fs::create_directories(folder);
}

void ImageFileTest::TearDown() {
  fs::remove_all(folder);
}

ProgramRun ImageFileTest::Render(const std::string& in, const std::string& out,
                                 const std::string& extra) const {
  return Tintora("render " + in + " " + out + " --working raw" +
                 " --set master.hue=30 --set reds.saturation=-40 --set master.lightness=8 " +
                 extra);
}

Level ImageFileTest::RenderedAlone(const Level& level, const std::string& name,
                                   const std::string& extra) const {
  const std::string in = Path(name);
  // The prefix goes in front so that the extension survives and the output has the same format as
  // the input.
  const std::string out = Path("rendered-" + name);
  Write(in, level);
  const ProgramRun run = Render(in, out, extra);
  // An ASSERT cannot be used in a function that returns a value, so a failed render is recorded
  // here and an unreadable result gives an empty Level.
  EXPECT_EQ(run.status, 0) << run.out;
  File file = Read(out);
  if (file.empty()) return {};
  return file.front().front();
}

}  // namespace image_files
