#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "runtime/drawing/drawing_kit_host.h"

namespace tintora::host {
namespace {

constexpr int32_t Width = 64;
constexpr int32_t Height = 24;

struct Segment {
  float x0, y0, x1, y1;
  float width;
  VELLUM_ColorRGB colour;
};

// What Cairo's stroker paints for `segment` with the kit's pen settings, on a
// fresh surface in the panel colour.
void StrokeDirectly(ControlSurface& surface, const Segment& segment) {
  cairo_t* cr = cairo_create(surface.Cairo());
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, segment.width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  const VELLUM_ColorRGB& c = segment.colour;
  cairo_set_source_rgba(cr, ColourChannel8(c.red) / 255.0, ColourChannel8(c.green) / 255.0,
                        ColourChannel8(c.blue) / 255.0, ColourChannel8(c.alpha) / 255.0);
  cairo_move_to(cr, segment.x0, segment.y0);
  cairo_line_to(cr, segment.x1, segment.y1);
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface.Cairo());
}

void ExpectSameWords(const ControlSurface& a, const ControlSurface& b) {
  const int stride = cairo_image_surface_get_stride(a.Cairo());
  ASSERT_EQ(stride, cairo_image_surface_get_stride(b.Cairo()));
  cairo_surface_flush(a.Cairo());
  EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(a.Cairo()),
                        cairo_image_surface_get_data(b.Cairo()), size_t(stride) * Height),
            0);
}

struct Drawing {
  _VELLUM_DrawRef* draw = nullptr;
  _VELLUM_SupplierRef* supplier = nullptr;
  _VELLUM_SurfaceRef* target = nullptr;
};

Drawing Open(DrawingKit& kit, ControlSurface& surface) {
  Drawing d;
  d.draw = kit.AttachSurface(surface);
  EXPECT_EQ(VellumDrawSuite()->GetSupplierRef(d.draw, &d.supplier), 0);
  EXPECT_EQ(VellumDrawSuite()->GetSurfaceRef(d.draw, &d.target), 0);
  return d;
}

// Strokes through the kit and through Cairo directly must agree on every
// pixel, whether or not the kit takes its short way for aligned boxes.
TEST(KitStrokeTest, PaintsWhatTheStrokerPaints) {
  const VELLUM_ColorRGB red = {1, 0, 0, 1};
  const VELLUM_ColorRGB faint = {0.2f, 0.6f, 1.0f, 0.4f};
  // 16-bit channel values as the control computes them.
  const VELLUM_ColorRGB mixed = {51400 * 1.5259022e-5f, 257 * 1.5259022e-5f, 32896 * 1.5259022e-5f,
                                 1.0f};
  const VELLUM_ColorRGB odd = {0.3f, 0.77f, 0.01f, 1.0f};
  const Segment segments[] = {
      {10.5f, 2.5f, 10.5f, 20.5f, 1, red},     // upright, whole-pixel box
      {10.5f, 20.5f, 10.5f, 2.5f, 1, red},     // the same, drawn upwards
      {3.5f, 7.5f, 50.5f, 7.5f, 1, faint},     // level, blended
      {3.5f, 9.5f, 50.5f, 9.5f, 1, mixed},     // level, opaque
      {33.5f, 1.5f, 33.5f, 22.5f, 1, odd},     // upright, colour between steps
      {-5.5f, 0.5f, 70.5f, 0.5f, 1, mixed},    // beyond both side edges
      {62.5f, -3.5f, 62.5f, 30.5f, 1, odd},    // beyond top and bottom
      {-0.5f, 2.5f, -0.5f, 20.5f, 1, red},     // wholly outside
      {50.5f, 7.5f, 3.5f, 7.5f, 1, faint},     // level, drawn leftwards
      {20.0f, 3.0f, 20.0f, 15.0f, 2, red},     // width 2 on pixel edges
      {30.5f, 4.5f, 30.5f, 9.5f, 3, faint},    // width 3
      {12.0f, 2.5f, 12.0f, 20.5f, 1, red},     // edges between pixel centres
      {40.5f, 3.5f, 40.5f, 3.5f, 1, red},      // a single point
      {5.5f, 5.5f, 25.5f, 15.5f, 1, red},      // slanted
      {44.5f, 2.5f, 44.5f, 20.5f, 0.5f, red},  // thinner than a pixel
      {60.5f, 2.5f, 60.5f, 20.5f, 0, red},     // no width
  };
  for (const Segment& segment : segments) {
    SCOPED_TRACE(::testing::Message() << segment.x0 << "," << segment.y0 << " to " << segment.x1
                                      << "," << segment.y1 << " width " << segment.width);
    ControlSurface expected(Width, Height);
    StrokeDirectly(expected, segment);
    ControlSurface surface(Width, Height);
    DrawingKit kit;
    const Drawing d = Open(kit, surface);
    const VELLUM_SupplierSuite1* supplier = VellumSupplierSuite();
    _VELLUM_PenRef* pen = nullptr;
    _VELLUM_PathRef* path = nullptr;
    ASSERT_EQ(supplier->CreatePen(d.supplier, &segment.colour, segment.width, &pen), 0);
    ASSERT_EQ(supplier->CreatePath(d.supplier, &path), 0);
    ASSERT_EQ(VellumPathSuite()->PathMoveTo(path, segment.x0, segment.y0), 0);
    ASSERT_EQ(VellumPathSuite()->PathLineTo(path, segment.x1, segment.y1), 0);
    ASSERT_EQ(VellumSurfaceSuite()->StrokeWithPen(d.target, pen, path), 0);
    ExpectSameWords(surface, expected);
    EXPECT_EQ(supplier->ReleaseRef(pen), 0);
    EXPECT_EQ(supplier->ReleaseRef(path), 0);
  }
}

TEST(KitReferenceTest, StaleReferenceOfAReusedSlotIsRefused) {
  ControlSurface surface(Width, Height);
  DrawingKit kit;
  const Drawing d = Open(kit, surface);
  const VELLUM_SupplierSuite1* supplier = VellumSupplierSuite();
  const VELLUM_ColorRGB black = {0, 0, 0, 1};
  _VELLUM_PenRef* old = nullptr;
  ASSERT_EQ(supplier->CreatePen(d.supplier, &black, 1, &old), 0);
  ASSERT_EQ(supplier->ReleaseRef(old), 0);
  kit.DiscardReleased();
  _VELLUM_PenRef* fresh = nullptr;
  ASSERT_EQ(supplier->CreatePen(d.supplier, &black, 1, &fresh), 0);
  EXPECT_NE(fresh, old);
  EXPECT_EQ(supplier->ReleaseRef(old), KitErrBadReference);
  EXPECT_EQ(kit.BadReleases(), 0);  // not a second release: the old pen is gone
  EXPECT_EQ(kit.LivePens(), 1);
  EXPECT_EQ(supplier->ReleaseRef(fresh), 0);
}

TEST(KitReferenceTest, ReferencesOfAKitThatIsGoneAreRefused) {
  ControlSurface surface(Width, Height);
  auto first = std::make_unique<DrawingKit>();
  _VELLUM_DrawRef* stale = first->AttachSurface(surface);
  first.reset();
  DrawingKit second;  // may take the table slot the first kit had
  const Drawing d = Open(second, surface);
  _VELLUM_SupplierRef* supplier = nullptr;
  EXPECT_EQ(VellumDrawSuite()->GetSupplierRef(stale, &supplier), KitErrBadReference);
  EXPECT_NE(d.draw, stale);
}

}  // namespace
}  // namespace tintora::host
