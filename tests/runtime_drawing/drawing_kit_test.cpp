/*
 * Checks the drawing kit at two levels: the pixels a stroke leaves on the control surface, and the
 * error codes and counters behind its suite entries. The fixture attaches a surface to a kit and
 * asks the resulting drawing reference for a supplier and a target. Pens and paths are made from
 * the supplier, stroked onto the target and handed back through ReleaseRef. Suite calls answer 0
 * on success, so a test can read the outcome from the return value, the surface's pixels and the
 * kit's counts.
 */
#include "runtime/drawing/drawing_kit_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace tintora::host {
namespace {

constexpr int32_t Width = 256;
constexpr int32_t Height = 38;

// One attached control surface and the kit's suites, as the plug-in sees them.
class KitTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so `kit` and `surface` must stay declared before
  // `draw`, whose initialiser uses both. The body then replaces the null defaults of `supplier`
  // and `target`.
  KitTest() : surface(Width, Height), draw(kit.AttachSurface(surface)) {
    EXPECT_EQ(VellumDrawSuite()->GetSupplierRef(draw, &supplier), 0);
    EXPECT_EQ(VellumDrawSuite()->GetSurfaceRef(draw, &target), 0);
  }

  // The caller owns the pen and has to pass it to ReleaseRef. EXPECT_EQ records a failed creation
  // without stopping the test, so the result can then still be null.
  _VELLUM_PenRef* Pen(VELLUM_ColorRGB colour, float width = 1.0f) {
    _VELLUM_PenRef* pen = nullptr;
    EXPECT_EQ(supplierSuite->CreatePen(supplier, &colour, width, &pen), 0);
    return pen;
  }

  _VELLUM_PathRef* Path() {
    _VELLUM_PathRef* path = nullptr;
    EXPECT_EQ(supplierSuite->CreatePath(supplier, &path), 0);
    return path;
  }

  // Strokes a polyline through the given points and frees pen and path.
  void StrokeLine(VELLUM_ColorRGB colour, const std::vector<std::pair<float, float>>& points) {
    _VELLUM_PenRef* pen = Pen(colour);
    _VELLUM_PathRef* path = Path();
    // `points` must hold at least one element, because the first is read without a check.
    EXPECT_EQ(pathSuite->PathMoveTo(path, points[0].first, points[0].second), 0);
    for (size_t i = 1; i < points.size(); ++i) {
      EXPECT_EQ(pathSuite->PathLineTo(path, points[i].first, points[i].second), 0);
    }
    // The stroke has to come before the releases: the kit refuses a pen or path that has been
    // released.
    EXPECT_EQ(surfaceSuite->StrokeWithPen(target, pen, path), 0);
    EXPECT_EQ(supplierSuite->ReleaseRef(path), 0);
    EXPECT_EQ(supplierSuite->ReleaseRef(pen), 0);
  }

  // Every pixel for which `inside` holds has `ink`, every other one the panel.
  void ExpectPixels(const std::function<bool(int32_t, int32_t)>& inside, Rgba8 ink) {
    // ASSERT_EQ stops at the first wrong pixel instead of reporting up to 256 * 38 = 9728 of them.
    // It leaves only this helper, so the calling test goes on with its next statement.
    for (int32_t y = 0; y < Height; ++y) {
      for (int32_t x = 0; x < Width; ++x) {
        const Rgba8 expected = inside(x, y) ? ink : PanelBackground;
        ASSERT_EQ(surface.PixelAt(x, y), expected) << "at " << x << "," << y;
      }
    }
  }

  const VELLUM_SupplierSuite1* supplierSuite = VellumSupplierSuite();
  const VELLUM_SurfaceSuite2* surfaceSuite = VellumSurfaceSuite();
  const VELLUM_PathSuite1* pathSuite = VellumPathSuite();
  DrawingKit kit;
  ControlSurface surface;
  _VELLUM_DrawRef* draw;
  _VELLUM_SupplierRef* supplier = nullptr;
  _VELLUM_SurfaceRef* target = nullptr;
};

TEST(ControlSurfaceTest, StartsInThePanelColourAndAnswersZeroOutside) {
  ControlSurface surface(Width, Height);
  EXPECT_EQ(surface.PixelAt(0, 0), PanelBackground);
  EXPECT_EQ(surface.PixelAt(Width - 1, Height - 1), PanelBackground);
  // One column left of the first and one row below the last: reads beyond the edge answer zero in
  // all four channels, not the panel colour.
  EXPECT_EQ(surface.PixelAt(-1, 0), (Rgba8{0, 0, 0, 0}));
  EXPECT_EQ(surface.PixelAt(0, Height), (Rgba8{0, 0, 0, 0}));
}

TEST(ControlSurfaceTest, SavesAnEnlargedPicture) {
  ControlSurface surface(4, 2, Rgba8{10, 20, 30, 255});
  const std::string path = ::testing::TempDir() + "control_surface_test.png";
  // An empty string means success. Scale 3 turns the 4 x 2 surface into 12 x 6; scale 0 is refused
  // with a message, and the picture saved before it must still load.
  ASSERT_EQ(surface.SavePng(path, 3), "");
  EXPECT_NE(surface.SavePng(path, 0), "");
  cairo_surface_t* loaded = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(loaded), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(loaded), 12);
  EXPECT_EQ(cairo_image_surface_get_height(loaded), 6);
  const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(loaded));
  // Cairo keeps such a pixel as one 32-bit word, alpha in the top byte: ff is 255, then 0a, 14 and
  // 1e are 10, 20 and 30.
  EXPECT_EQ(pixels[0], 0xff0a141eu);
  cairo_surface_destroy(loaded);
  std::remove(path.c_str());
}

TEST(ColourChannelTest, RoundsAndClamps) {
  // A 16-bit value v reaches the kit as v * 1.5259022e-5; v = n * 257 must
  // come out as n.
  for (int n = 0; n <= 255; ++n) {
    // For n = 200 the value is 51400 * 1.5259022e-5, about 0.78431, and times 255 that is 200
    // again. The float product may land just below n, where cutting off the fraction would give n
    // - 1.
    ASSERT_EQ(ColourChannel8(static_cast<float>(n * 257) * 1.5259022e-5f), n) << n;
  }
  // 0.5 * 255 = 127.5 rounds up to 128. Values out of range clamp to 0 or 255, and NaN has to be
  // caught on its own, since converting it to an integer is undefined in C++.
  EXPECT_EQ(ColourChannel8(0.5f), 128);
  EXPECT_EQ(ColourChannel8(-0.5f), 0);
  EXPECT_EQ(ColourChannel8(2.0f), 255);
  EXPECT_EQ(ColourChannel8(std::nanf("")), 0);
}

TEST_F(KitTest, UnitLineOnPixelCentresCoversOneColumnInTheExactColour) {
  // 16-bit channel values as the control computes them.
  const VELLUM_ColorRGB colour = {51400 * 1.5259022e-5f, 257 * 1.5259022e-5f, 32896 * 1.5259022e-5f,
                                  1.0f};
  // Width 1 around x = 40.5 spans 40 to 41, which is column 40 alone. The ends reach half a pixel
  // past the points, from 2 to 12, so rows 2 and 11 are both covered. The channels are 200, 1 and
  // 128 times 257 and must come out as exactly those numbers.
  StrokeLine(colour, {{40.5f, 2.5f}, {40.5f, 11.5f}});
  ExpectPixels([](int32_t x, int32_t y) { return x == 40 && y >= 2 && y <= 11; },
               Rgba8{200, 1, 128, 255});
}

TEST_F(KitTest, UnitLineOnPixelCentresCoversOneRow) {
  StrokeLine({1, 1, 1, 1}, {{3.5f, 20.5f}, {11.5f, 20.5f}});
  ExpectPixels([](int32_t x, int32_t y) { return y == 20 && x >= 3 && x <= 11; },
               Rgba8{255, 255, 255, 255});
}

TEST_F(KitTest, LinesOfEveryColumnCoverTheBarWithoutGaps) {
  // Line i is drawn with red i / 255, so column x must read back red x. A gap, an overlap or a
  // shift by one column shows up as a wrong red.
  for (int32_t i = 0; i < Width; ++i) {
    const float x = static_cast<float>(i) + 0.5f;
    StrokeLine({static_cast<float>(i) / 255.0f, 0, 0, 1}, {{x, 26.5f}, {x, 35.5f}});
  }
  for (int32_t y = 0; y < Height; ++y) {
    for (int32_t x = 0; x < Width; ++x) {
      const Rgba8 expected =
          (y >= 26 && y <= 35) ? Rgba8{static_cast<uint8_t>(x), 0, 0, 255} : PanelBackground;
      ASSERT_EQ(surface.PixelAt(x, y), expected) << "at " << x << "," << y;
    }
  }
  // StrokeLine releases its pen and path each time, so nothing is live after 256 rounds while the
  // stroke count keeps the total.
  EXPECT_EQ(kit.LivePens(), 0);
  EXPECT_EQ(kit.LivePaths(), 0);
  EXPECT_EQ(kit.Strokes(), Width);
}

TEST_F(KitTest, RectangleOutlineCoversItsFourSidesOnly) {
  _VELLUM_PenRef* pen = Pen({0, 0, 0, 1});
  _VELLUM_PathRef* path = Path();
  // The fields are left, top, width and height. The sides run along x = 10.5 and 14.5 and y = 14.5
  // and 24.5, which puts the outline on columns 10 and 14 and rows 14 and 24, with the inside left
  // in the panel colour.
  const VELLUM_FloatRect rect = {10.5f, 14.5f, 4, 10};
  ASSERT_EQ(pathSuite->PathAddRect(path, &rect), 0);
  ASSERT_EQ(surfaceSuite->StrokeWithPen(target, pen, path), 0);
  ExpectPixels(
      [](int32_t x, int32_t y) {
        const bool inBox = x >= 10 && x <= 14 && y >= 14 && y <= 24;
        return inBox && (x == 10 || x == 14 || y == 14 || y == 24);
      },
      Rgba8{0, 0, 0, 255});
  EXPECT_EQ(supplierSuite->ReleaseRef(path), 0);
  EXPECT_EQ(supplierSuite->ReleaseRef(pen), 0);
}

TEST_F(KitTest, TriangleCoversItsCornerPixels) {
  // A handle: bottom side, then up the left side's opposite corner and back.
  StrokeLine({1, 1, 1, 1}, {{20.5f, 24.5f}, {28.5f, 24.5f}, {20.5f, 14.5f}, {20.5f, 24.5f}});
  // Only chosen pixels are compared, since the slanted side has no simple mask: the three corners,
  // one pixel on the upright side and one on the base. The checks after the loop sit one pixel
  // outside the shape.
  for (auto [x, y] : {std::pair{20, 24}, {28, 24}, {20, 14}, {20, 19}, {24, 24}}) {
    EXPECT_EQ(surface.PixelAt(x, y), (Rgba8{255, 255, 255, 255})) << x << "," << y;
  }
  EXPECT_EQ(surface.PixelAt(29, 24), PanelBackground);
  EXPECT_EQ(surface.PixelAt(19, 20), PanelBackground);
  EXPECT_EQ(surface.PixelAt(20, 25), PanelBackground);
  EXPECT_EQ(surface.PixelAt(20, 13), PanelBackground);
}

TEST_F(KitTest, ReleaseFreesEachReferenceOnce) {
  _VELLUM_PenRef* pen = Pen({0, 0, 0, 1});
  _VELLUM_PathRef* path = Path();
  EXPECT_EQ(kit.LivePens(), 1);
  EXPECT_EQ(kit.LivePaths(), 1);
  EXPECT_EQ(supplierSuite->ReleaseRef(pen), 0);
  EXPECT_EQ(supplierSuite->ReleaseRef(path), 0);
  EXPECT_EQ(kit.LivePens(), 0);
  EXPECT_EQ(kit.LivePaths(), 0);
  EXPECT_EQ(kit.BadReleases(), 0);

  // A second release, and any use of a released reference, is refused.
  EXPECT_EQ(supplierSuite->ReleaseRef(pen), KitErrBadReference);
  EXPECT_EQ(kit.BadReleases(), 1);
  EXPECT_EQ(pathSuite->PathMoveTo(path, 1, 1), KitErrBadReference);
  EXPECT_EQ(surfaceSuite->StrokeWithPen(target, pen, path), KitErrBadReference);
  EXPECT_EQ(kit.PensMade(), 1);
  EXPECT_EQ(kit.PathsMade(), 1);

  kit.DiscardReleased();
  // Forgetting the released objects must not make their old references valid again.
  EXPECT_EQ(supplierSuite->ReleaseRef(path), KitErrBadReference);
}

TEST_F(KitTest, RefusesReferencesItDidNotHandOut) {
  int stranger = 0;
  _VELLUM_PenRef* pen = Pen({0, 0, 0, 1});
  _VELLUM_PathRef* path = Path();
  EXPECT_EQ(supplierSuite->ReleaseRef(nullptr), KitErrBadReference);
  EXPECT_EQ(supplierSuite->ReleaseRef(&stranger), KitErrBadReference);
  // The supplier, surface and drawing references are not freed this way.
  EXPECT_EQ(supplierSuite->ReleaseRef(supplier), KitErrBadReference);
  EXPECT_EQ(supplierSuite->ReleaseRef(draw), KitErrBadReference);
  // References of the wrong kind.
  _VELLUM_SupplierRef* notSupplier = nullptr;
  // The casts get past the compiler, so the kit itself has to tell a pen from a drawing reference
  // at run time.
  EXPECT_EQ(
      VellumDrawSuite()->GetSupplierRef(reinterpret_cast<_VELLUM_DrawRef*>(pen), &notSupplier),
      KitErrBadReference);
  EXPECT_EQ(surfaceSuite->StrokeWithPen(target, reinterpret_cast<_VELLUM_PenRef*>(path),
                                        reinterpret_cast<_VELLUM_PathRef*>(pen)),
            KitErrBadReference);
  // The refused call must leave `pen` as it was: the release below still needs the first pen, and
  // the live count stays at 1.
  EXPECT_EQ(supplierSuite->CreatePen(supplier, nullptr, 1.0f, &pen), ErrNullArgument);
  EXPECT_EQ(kit.LivePens(), 1);
  EXPECT_EQ(supplierSuite->ReleaseRef(pen), 0);
  EXPECT_EQ(supplierSuite->ReleaseRef(path), 0);
}

TEST_F(KitTest, RefusesNonFiniteNumbers) {
  const VELLUM_ColorRGB black = {0, 0, 0, 1};
  _VELLUM_PenRef* pen = nullptr;
  // A negative width is refused like NaN, and in both cases the output pointer stays null.
  EXPECT_EQ(supplierSuite->CreatePen(supplier, &black, -1.0f, &pen), KitErrBadArgument);
  EXPECT_EQ(supplierSuite->CreatePen(supplier, &black, std::nanf(""), &pen), KitErrBadArgument);
  EXPECT_EQ(pen, nullptr);
  _VELLUM_PathRef* path = Path();
  EXPECT_EQ(pathSuite->PathLineTo(path, std::nanf(""), 1), KitErrBadArgument);
  const VELLUM_FloatRect rect = {0, 0, INFINITY, 1};
  EXPECT_EQ(pathSuite->PathAddRect(path, &rect), KitErrBadArgument);
  EXPECT_EQ(supplierSuite->ReleaseRef(path), 0);
}

TEST_F(KitTest, ForcedFaultHitsOnlyTheNthCall) {
  struct Case {
    FaultPoint call;
    int32_t code;
  };
  for (const Case& c : {Case{FaultPoint::KitCreatePen, 4}, Case{FaultPoint::KitCreatePath, 516},
                        Case{FaultPoint::KitStrokeWithPen, 3}}) {
    // Calls are counted from Set, not from the kit's start. CreatePath has already succeeded twice
    // in the first case, yet in the second case the fault still hits the second call of the new
    // round.
    kit.Faults().Set(c.call, 2, c.code);
    std::vector<int32_t> results;
    for (int i = 0; i < 3; ++i) {
      const VELLUM_ColorRGB white = {1, 1, 1, 1};
      _VELLUM_PenRef* pen = nullptr;
      _VELLUM_PathRef* path = nullptr;
      int32_t result = supplierSuite->CreatePen(supplier, &white, 1.0f, &pen);
      // The first failure skips the remaining steps and keeps its code. The releases below test
      // each pointer separately, because a failed CreatePath leaves a pen that still has to be
      // freed.
      if (result == 0) result = supplierSuite->CreatePath(supplier, &path);
      if (result == 0) result = pathSuite->PathMoveTo(path, 50.5f, 0.5f);
      if (result == 0) result = pathSuite->PathLineTo(path, 50.5f, 0.5f);
      if (result == 0) result = surfaceSuite->StrokeWithPen(target, pen, path);
      results.push_back(result);
      if (path != nullptr) supplierSuite->ReleaseRef(path);
      if (pen != nullptr) supplierSuite->ReleaseRef(pen);
    }
    EXPECT_EQ(results, (std::vector<int32_t>{0, c.code, 0}));
    EXPECT_EQ(kit.LivePens(), 0);
    EXPECT_EQ(kit.LivePaths(), 0);
  }
  // Three cases with two good rounds each give 3 * 2 = 6; a stroke that was forced to fail is not
  // counted.
  EXPECT_EQ(kit.Strokes(), 6);
}

TEST_F(KitTest, CustomUiSuiteLeadsFromContextToDrawing) {
  UiContextRecord record = {0, WindowKindEffectControls, draw};
  // The suite takes the context as a pointer to a pointer, so the test passes the address of this
  // variable.
  UiContextRecord* recordPointer = &record;
  _VELLUM_DrawRef* found = nullptr;
  EXPECT_EQ(CustomUiSuite()->getDrawingReference(&recordPointer, &found), 0);
  EXPECT_EQ(found, draw);

  // A context without a drawing is no error: the call answers 0 and must overwrite the reference
  // found before with null.
  record.hostData = nullptr;
  EXPECT_EQ(CustomUiSuite()->getDrawingReference(&recordPointer, &found), 0);
  EXPECT_EQ(found, nullptr);

  // A pointer that is set but is not a drawing reference is refused.
  record.hostData = &record;
  EXPECT_EQ(CustomUiSuite()->getDrawingReference(&recordPointer, &found), KitErrBadReference);
  EXPECT_EQ(CustomUiSuite()->getDrawingReference(nullptr, &found), ErrNullArgument);

  record.hostData = draw;
  // The record is valid again, so the 7 can only come from the fault, which hits the first call
  // after Set.
  kit.Faults().Set(FaultPoint::KitGetDrawingReference, 1, 7);
  EXPECT_EQ(CustomUiSuite()->getDrawingReference(&recordPointer, &found), 7);
}

TEST(KitSuitesTest, ThemeColourIsLight) {
  float colour[4] = {};
  EXPECT_EQ(OverlayThemeSuite()->getForegroundColor(colour), 0);
  EXPECT_EQ(colour[0], 0.9f);
  EXPECT_EQ(colour[1], 0.9f);
  EXPECT_EQ(colour[2], 0.9f);
  EXPECT_EQ(colour[3], 1.0f);
  EXPECT_EQ(OverlayThemeSuite()->getForegroundColor(nullptr), ErrNullArgument);
}

TEST(KitSuitesTest, FoundByNameAndVersion) {
  EXPECT_EQ(FindDrawingKitSuite("VELLUM Draw Suite", 1), VellumDrawSuite());
  EXPECT_EQ(FindDrawingKitSuite("VELLUM Supplier Suite", 1), VellumSupplierSuite());
  EXPECT_EQ(FindDrawingKitSuite("VELLUM Surface Suite", 2), VellumSurfaceSuite());
  EXPECT_EQ(FindDrawingKitSuite("VELLUM Path Suite", 1), VellumPathSuite());
  EXPECT_EQ(FindDrawingKitSuite("Tevra Effect Custom UI Suite", 1), CustomUiSuite());
  EXPECT_EQ(FindDrawingKitSuite("Tevra Effect Custom UI Overlay Theme Suite", 1),
            OverlayThemeSuite());
  // The name alone is not enough: the surface suite is offered as version 2 and not as version 1.
  // An unknown or null name also gives null.
  EXPECT_EQ(FindDrawingKitSuite("VELLUM Surface Suite", 1), nullptr);
  EXPECT_EQ(FindDrawingKitSuite("Tevra World Suite", 2), nullptr);
  EXPECT_EQ(FindDrawingKitSuite(nullptr, 1), nullptr);
}

TEST(KitSuitesTest, EntriesNotOfferedReportFailure) {
  const VELLUM_SupplierSuite1* supplier = VellumSupplierSuite();
  // The unused slots hold real functions, so calling one returns an error code instead of jumping
  // through a null pointer.
  for (VellumUnusedEntry entry : supplier->unused1) EXPECT_EQ(entry(), KitErrUnsupported);
  for (VellumUnusedEntry entry : supplier->unused7) EXPECT_EQ(entry(), KitErrUnsupported);
  for (VellumUnusedEntry entry : VellumSurfaceSuite()->unused0) {
    EXPECT_EQ(entry(), KitErrUnsupported);
  }
  EXPECT_EQ(VellumPathSuite()->unused2(), KitErrUnsupported);
}

}  // namespace
}  // namespace tintora::host
