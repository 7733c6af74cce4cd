// Moves an image between a file and raw samples for the Python module's
// tests: numpy writes and reads the raw form, the program the file, so both
// sides see the same values without an image library in Python.
//
//   raw_image to-file RAW FILE [RAW FILE]...  writes each FILE (format by extension)
//   raw_image to-raw FILE RAW [FILE RAW]...   reads each FILE's first subimage
//
// RAW is one line "WIDTH HEIGHT CHANNELS TYPE" (TYPE uint8, uint16 or float)
// and then the samples, interleaved, row by row from the top.
#include <OpenImageIO/imageio.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& message) {
  std::cerr << "raw_image: " << message << "\n";
  return 1;
}

int ToFile(const std::string& rawPath, const std::string& filePath) {
  std::ifstream raw(rawPath, std::ios::binary);
  int width = 0, height = 0, channels = 0;
  std::string type;
  if (!(raw >> width >> height >> channels >> type) || raw.get() != '\n') {
    return Fail(rawPath + ": no header");
  }
  const OIIO::TypeDesc format(type);
  if (format != OIIO::TypeDesc::UINT8 && format != OIIO::TypeDesc::UINT16 &&
      format != OIIO::TypeDesc::FLOAT) {
    return Fail(rawPath + ": unknown type " + type);
  }
  OIIO::ImageSpec spec(width, height, channels, format);
  // Alpha as given, never premultiplied, as the program reads and writes it.
  spec.attribute("oiio:UnassociatedAlpha", 1);
  std::vector<char> samples(spec.image_bytes());
  if (!raw.read(samples.data(), std::streamsize(samples.size()))) {
    return Fail(rawPath + ": too few samples");
  }
  auto out = OIIO::ImageOutput::create(filePath);
  if (!out || !out->open(filePath, spec) || !out->write_image(format, samples.data()) ||
      !out->close()) {
    return Fail(filePath + ": " + OIIO::geterror());
  }
  return 0;
}

int ToRaw(const std::string& filePath, const std::string& rawPath) {
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto in = OIIO::ImageInput::open(filePath, &config);
  if (!in) return Fail(filePath + ": " + OIIO::geterror());
  const OIIO::ImageSpec& spec = in->spec();
  std::vector<char> samples(spec.image_bytes(true));
  if (!in->read_image(0, 0, 0, spec.nchannels, spec.format, samples.data())) {
    return Fail(filePath + ": " + in->geterror());
  }
  std::ofstream raw(rawPath, std::ios::binary);
  raw << spec.width << " " << spec.height << " " << spec.nchannels << " " << spec.format.c_str()
      << "\n";
  raw.write(samples.data(), std::streamsize(samples.size()));
  return raw ? 0 : Fail(rawPath + ": cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if ((mode != "to-file" && mode != "to-raw") || argc < 4 || argc % 2 != 0) {
    return Fail("usage: raw_image to-file RAW FILE [RAW FILE]... | to-raw FILE RAW [FILE RAW]...");
  }
  for (int i = 2; i < argc; i += 2) {
    const int failed =
        mode == "to-file" ? ToFile(argv[i], argv[i + 1]) : ToRaw(argv[i], argv[i + 1]);
    if (failed != 0) return failed;
  }
  return 0;
}
