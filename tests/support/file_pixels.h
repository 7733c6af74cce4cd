// Every channel of an image file's first subimage, as floats, for tests that
// compare what the program wrote with what another tool wrote.
#pragma once

#include <gtest/gtest.h>

#include <OpenImageIO/imagebuf.h>
#include <string>
#include <vector>

inline std::vector<float> FilePixels(const std::string& path, int* channels = nullptr) {
  OIIO::ImageBuf image(path);
  EXPECT_TRUE(image.read(0, 0, true, OIIO::TypeFloat)) << path << ": " << image.geterror();
  const OIIO::ImageSpec& spec = image.spec();
  std::vector<float> values(size_t(spec.width) * spec.height * spec.nchannels);
  image.get_pixels(image.roi(), OIIO::TypeFloat, values.data());
  if (channels != nullptr) *channels = spec.nchannels;
  return values;
}
