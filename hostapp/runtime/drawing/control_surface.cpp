/*
 * Owns a Cairo image surface, paints it in a background colour, reads single pixels back and saves
 * an enlarged PNG. Drawing goes through Cairo while PixelAt reads the memory directly, so it has
 * to flush first. SavePng copies onto a second, larger surface, encodes that into a byte vector
 * and leaves the file to WriteFileSafely, so a failed encoding never gets as far as the file.
 */
#include "runtime/drawing/control_surface.h"

#include <vector>

#include "runtime/core/safe_write.h"

#include <algorithm>

namespace tintora::host {

ControlSurface::ControlSurface(int32_t width, int32_t height, Rgba8 background)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      background_(background),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_)) {
  Clear();
}

ControlSurface::~ControlSurface() {
  cairo_surface_destroy(surface_);
}

void ControlSurface::Clear() {
  cairo_t* cr = cairo_create(surface_);
  // SOURCE replaces pixels rather than blending, so a translucent background does not mix with
  // what was drawn before.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, background_.red / 255.0, background_.green / 255.0,
                        background_.blue / 255.0, background_.alpha / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface_);
}

Rgba8 ControlSurface::PixelAt(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ ||
      cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    return {0, 0, 0, 0};
  }
  cairo_surface_flush(surface_);
  const unsigned char* row =
      cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
  // ARGB32 is one native-endian 32-bit word per pixel, premultiplied.
  const uint32_t word = reinterpret_cast<const uint32_t*>(row)[x];
  const uint32_t alpha = word >> 24;
  auto unpremultiply = [alpha](uint32_t channel) -> uint8_t {
    if (alpha == 0) return 0;
    // Adding alpha / 2 rounds to nearest: channel 64 at alpha 128 gives (16320 + 64) / 128 = 128.
    return static_cast<uint8_t>((channel * 255 + alpha / 2) / alpha);
  };
  return {unpremultiply((word >> 16) & 0xff), unpremultiply((word >> 8) & 0xff),
          unpremultiply(word & 0xff), static_cast<uint8_t>(alpha)};
}

namespace {

// Cairo delivers the PNG in pieces, which are appended in order.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string ControlSurface::SavePng(const std::string& path, int32_t scale) const {
  // Dividing the limit by scale keeps the test itself from overflowing, as width_ * scale could.
  if (scale < 1 || width_ > INT32_MAX / scale || height_ > INT32_MAX / scale) {
    return "cannot write \"" + path + "\": the picture would be too large at scale " +
           std::to_string(scale);
  }
  cairo_surface_t* big =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_ * scale, height_ * scale);
  cairo_t* cr = cairo_create(big);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, surface_, 0, 0);
  // The filter belongs to the source pattern, so it must be set after the source is chosen.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Encoded in memory and written whole, as every file the host writes.
  std::vector<unsigned char> bytes;
  const cairo_status_t encoded = cairo_surface_write_to_png_stream(big, AppendBytes, &bytes);
  cairo_surface_destroy(big);
  // A surface Cairo could not create is an inert error object, so the calls above do nothing and
  // the failure shows up here.
  if (encoded != CAIRO_STATUS_SUCCESS) {
    return "cannot write \"" + path + "\": " + cairo_status_to_string(encoded);
  }
  return WriteFileSafely(path, bytes);
}

}  // namespace tintora::host
