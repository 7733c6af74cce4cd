// The pixels of one custom control: a Cairo image surface the size of the
// control, cleared to the panel's background. Tests read its pixels; the
// program saves it as an enlarged picture.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace tintora::host {

struct Rgba8 {
  uint8_t red, green, blue, alpha;
  bool operator==(const Rgba8&) const = default;
};

// The effect-controls panel behind every control.
constexpr Rgba8 PanelBackground = {0x30, 0x30, 0x30, 0xff};

class ControlSurface {
 public:
  // A surface of the control's size; sizes below 1 are taken as 1.
  ControlSurface(int32_t width, int32_t height, Rgba8 background = PanelBackground);
  ~ControlSurface();
  ControlSurface(const ControlSurface&) = delete;
  ControlSurface& operator=(const ControlSurface&) = delete;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  cairo_surface_t* Cairo() const { return surface_; }

  // Paints every pixel in the background colour again.
  void Clear();
  // The pixel at (x, y), not premultiplied; outside the surface: all zero.
  Rgba8 PixelAt(int32_t x, int32_t y) const;
  // Writes a PNG with every pixel enlarged to scale x scale (nearest
  // neighbour, so one-pixel lines stay sharp), encoded in memory and written
  // with WriteFileSafely. Returns an empty text on success, else one line
  // naming the file and the reason.
  std::string SavePng(const std::string& path, int32_t scale) const;

 private:
  int32_t width_;
  int32_t height_;
  Rgba8 background_;
  cairo_surface_t* surface_;
};

}  // namespace tintora::host
