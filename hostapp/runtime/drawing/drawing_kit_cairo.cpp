// The drawing kit's strokes, painted with Cairo on the attached surface.

#include <algorithm>
#include <cmath>
#include <optional>

#include "runtime/drawing/drawing_kit_objects.h"

namespace tintora::host {

namespace {

// The area a stroke with square caps covers when its path is a single
// horizontal or vertical segment and that area has whole-pixel edges. Filling
// such a box paints exactly the pixels the stroke paints (each pixel whose
// centre lies inside), through Cairo's much cheaper path for aligned boxes.
struct Box {
  double x, y, width, height;
};

std::optional<Box> AlignedStrokeBox(const std::vector<PathStep>& steps, double width) {
  if (steps.size() != 2 || steps[0].kind != PathStep::Move || steps[1].kind != PathStep::Line) {
    return std::nullopt;
  }
  const PathStep& from = steps[0];
  const PathStep& to = steps[1];
  const bool upright = from.x == to.x && from.y != to.y;
  const bool level = from.y == to.y && from.x != to.x;
  if (!(upright || level) || !(width > 0)) return std::nullopt;
  const double half = width / 2;
  const Box box{std::min(from.x, to.x) - half, std::min(from.y, to.y) - half,
                std::abs(to.x - from.x) + width, std::abs(to.y - from.y) + width};
  // Far from the origin Cairo's fixed-point coordinates saturate; leave
  // those to the stroker.
  constexpr double Reach = 1 << 20;
  for (double edge : {box.x, box.y, box.x + box.width, box.y + box.height}) {
    if (edge != std::floor(edge) || std::abs(edge) > Reach) return std::nullopt;
  }
  return box;
}

// Paints `box` in an opaque colour straight into the surface's pixels, which
// is what Cairo's fill gives: nothing shows through, and a channel n/255
// becomes n. False when the surface is not a sound ARGB32 image.
bool FillOpaqueBox(cairo_surface_t* target, const Box& box, const std::array<uint8_t, 4>& colour) {
  if (colour[3] != 255 || cairo_surface_status(target) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32) {
    return false;
  }
  const double width = cairo_image_surface_get_width(target);
  const double height = cairo_image_surface_get_height(target);
  const int left = static_cast<int>(std::clamp(box.x, 0.0, width));
  const int right = static_cast<int>(std::clamp(box.x + box.width, 0.0, width));
  const int top = static_cast<int>(std::clamp(box.y, 0.0, height));
  const int bottom = static_cast<int>(std::clamp(box.y + box.height, 0.0, height));
  if (left >= right || top >= bottom) return true;
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  const uint32_t word =
      0xff000000u | uint32_t{colour[0]} << 16 | uint32_t{colour[1]} << 8 | uint32_t{colour[2]};
  for (int y = top; y < bottom; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + ptrdiff_t{y} * stride);
    std::fill(row + left, row + right, word);
  }
  cairo_surface_mark_dirty_rectangle(target, left, top, right - left, bottom - top);
  return true;
}

void AddPath(cairo_t* cr, const std::vector<PathStep>& steps) {
  for (const PathStep& step : steps) {
    switch (step.kind) {
      case PathStep::Move:
        cairo_move_to(cr, step.x, step.y);
        break;
      case PathStep::Line:
        cairo_line_to(cr, step.x, step.y);
        break;
      case PathStep::Rect:
        cairo_rectangle(cr, step.x, step.y, step.width, step.height);
        break;
    }
  }
}

// The surface's Cairo context, made on first use, with `colour` as source.
cairo_t* CairoOf(KitObject& surface, const std::array<uint8_t, 4>& colour) {
  if (surface.cairo == nullptr) {
    surface.cairo = cairo_create(surface.surface->Cairo());
    // Without antialiasing a pixel is painted exactly when its centre lies
    // in the stroke, so a width-1 line through pixel centres paints one row
    // or column in the pen's colour. Square caps and mitred joins make a
    // line from one pixel centre to another cover both end pixels and
    // outline corners.
    cairo_set_antialias(surface.cairo, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_cap(surface.cairo, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(surface.cairo, CAIRO_LINE_JOIN_MITER);
    surface.sourceSet = false;
  }
  // A new source is a new pattern: keep the one of the last pen if it is
  // the same colour.
  if (!surface.sourceSet || surface.colour != colour) {
    // Channels given as n/255 come out of Cairo's conversion as n exactly.
    cairo_set_source_rgba(surface.cairo, colour[0] / 255.0, colour[1] / 255.0, colour[2] / 255.0,
                          colour[3] / 255.0);
    surface.colour = colour;
    surface.sourceSet = true;
  }
  return surface.cairo;
}

}  // namespace

uint8_t ColourChannel8(float value) {
  if (!(value > 0.0f)) return 0;  // also NaN
  if (value >= 1.0f) return 255;
  return static_cast<uint8_t>(std::lround(static_cast<double>(value) * 255.0));
}

void DestroyCairo(KitObject& object) {
  if (object.cairo != nullptr) cairo_destroy(object.cairo);
  object.cairo = nullptr;
}

int32_t DrawingKit::Stroke(KitObject* surface, KitObject* pen, KitObject* path) {
  if (int32_t fault = faults_.Take(FaultPoint::KitStrokeWithPen)) return fault;
  const std::optional<Box> box = AlignedStrokeBox(path->steps, pen->width);
  if (box && FillOpaqueBox(surface->surface->Cairo(), *box, pen->colour)) {
    ++strokes_;
    return ErrNone;
  }
  cairo_t* cr = CairoOf(*surface, pen->colour);
  if (box) {
    cairo_rectangle(cr, box->x, box->y, box->width, box->height);
    cairo_fill(cr);
  } else {
    cairo_set_line_width(cr, pen->width);
    AddPath(cr, path->steps);
    cairo_stroke(cr);
  }
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    // A context in error stays so: the next stroke starts a new one.
    cairo_destroy(cr);
    surface->cairo = nullptr;
    return KitErrUnsupported;
  }
  ++strokes_;
  return ErrNone;
}

}  // namespace tintora::host
