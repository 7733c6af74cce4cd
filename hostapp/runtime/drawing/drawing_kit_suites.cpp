// The suite tables of the drawing kit: C entries that check every reference
// before the kit acts on it.

#include <algorithm>
#include <cstring>
#include <iterator>

#include "runtime/drawing/drawing_kit_objects.h"

namespace tintora::host {

// ---------------------------------------------------------------------------
// The suite entries
// ---------------------------------------------------------------------------

extern "C" {

// Fills the table positions the kit does not implement, so a plug-in that calls one gets
// KitErrUnsupported back instead of jumping through a null function pointer.
static int32_t KitUnusedEntry(void) {
  return KitErrUnsupported;
}

static int32_t KitGetSupplierRef(_VELLUM_DrawRef* draw, _VELLUM_SupplierRef** out) {
  if (out == nullptr) return ErrNullArgument;
  // The kind is part of the lookup: a live pen or path passed here decodes correctly but is still
  // refused, because only a Draw object leads to a supplier or a surface.
  KitObject* object = FindLiveKitObject(draw, KitKind::Draw);
  if (object == nullptr) return KitErrBadReference;
  return object->kit->GetSupplier(object, out);
}

static int32_t KitGetSurfaceRef(_VELLUM_DrawRef* draw, _VELLUM_SurfaceRef** out) {
  if (out == nullptr) return ErrNullArgument;
  KitObject* object = FindLiveKitObject(draw, KitKind::Draw);
  if (object == nullptr) return KitErrBadReference;
  return object->kit->GetSurface(object, out);
}

static int32_t KitCreatePen(_VELLUM_SupplierRef* supplier, const VELLUM_ColorRGB* colour,
                            float width, _VELLUM_PenRef** out) {
  // Null pointers are answered before the reference is looked at. The colour is passed on as a
  // pointer and the width unchecked, so judging their values is left to CreatePen.
  if (out == nullptr || colour == nullptr) return ErrNullArgument;
  KitObject* object = FindLiveKitObject(supplier, KitKind::Supplier);
  if (object == nullptr) return KitErrBadReference;
  return object->kit->CreatePen(colour, width, out);
}

static int32_t KitCreatePath(_VELLUM_SupplierRef* supplier, _VELLUM_PathRef** out) {
  if (out == nullptr) return ErrNullArgument;
  KitObject* object = FindLiveKitObject(supplier, KitKind::Supplier);
  if (object == nullptr) return KitErrBadReference;
  return object->kit->CreatePath(out);
}

// Looks the reference up without asking for a live object, unlike the other entries. A pen or path
// that was released but not yet discarded therefore still reaches Release, where the second
// release can be counted. Once DiscardReleased has run, the same reference ends here as unknown.
static int32_t KitReleaseRef(void* reference) {
  KitObject* object = FindKitObject(reference);
  // Draw, supplier and surface references belong to the kit for its whole life, so a plug-in
  // cannot release them.
  if (object == nullptr || (object->kind != KitKind::Pen && object->kind != KitKind::Path)) {
    return KitErrBadReference;
  }
  return object->kit->Release(object);
}

static int32_t KitStrokeWithPen(_VELLUM_SurfaceRef* surface, _VELLUM_PenRef* pen,
                                _VELLUM_PathRef* path) {
  KitObject* surfaceObject = FindLiveKitObject(surface, KitKind::Surface);
  KitObject* penObject = FindLiveKitObject(pen, KitKind::Pen);
  KitObject* pathObject = FindLiveKitObject(path, KitKind::Path);
  // Each of the three may be live and yet come from a different kit. Stroke expects objects of its
  // own kit, so a mix is refused. The null tests come first because the kit comparisons
  // dereference all three objects.
  if (surfaceObject == nullptr || penObject == nullptr || pathObject == nullptr ||
      penObject->kit != surfaceObject->kit || pathObject->kit != surfaceObject->kit) {
    return KitErrBadReference;
  }
  return surfaceObject->kit->Stroke(surfaceObject, penObject, pathObject);
}

static int32_t KitPathMoveTo(_VELLUM_PathRef* path, float x, float y) {
  KitObject* object = FindLiveKitObject(path, KitKind::Path);
  if (object == nullptr) return KitErrBadReference;
  return object->kit->MoveTo(object, x, y);
}

static int32_t KitPathLineTo(_VELLUM_PathRef* path, float x, float y) {
  KitObject* object = FindLiveKitObject(path, KitKind::Path);
  if (object == nullptr) return KitErrBadReference;
  return object->kit->LineTo(object, x, y);
}

static int32_t KitPathAddRect(_VELLUM_PathRef* path, const VELLUM_FloatRect* rect) {
  if (rect == nullptr) return ErrNullArgument;
  KitObject* object = FindLiveKitObject(path, KitKind::Path);
  if (object == nullptr) return KitErrBadReference;
  return object->kit->AddRect(object, rect);
}

static int32_t KitGetDrawingReference(UiContextHandle context, _VELLUM_DrawRef** out) {
  if (out == nullptr || context == nullptr || *context == nullptr) return ErrNullArgument;
  *out = nullptr;
  // The output is already null at this point, so a context without a surface gives success with a
  // null reference. A caller has to test the reference as well as the return code.
  const void* hostData = (*context)->hostData;
  if (hostData == nullptr) return ErrNone;  // a context without a surface
  // hostData is an untyped pointer from the context record, so it goes through the same tag,
  // generation and kind checks as a reference passed in directly.
  KitObject* object = FindLiveKitObject(hostData, KitKind::Draw);
  if (object == nullptr) return KitErrBadReference;
  return object->kit->DrawingReference(object, out);
}

static int32_t KitGetForegroundColor(float colour[4]) {
  if (colour == nullptr) return ErrNullArgument;
  colour[0] = ThemeColour.red;
  colour[1] = ThemeColour.green;
  colour[2] = ThemeColour.blue;
  colour[3] = ThemeColour.alpha;
  return ErrNone;
}

}  // extern "C"

namespace {

// Starts from a zeroed table, then sets the named entries and fills the gaps between them. The
// fills take their length from the arrays themselves, so they still cover a gap whose size changes
// in the suite's declaration.
VELLUM_SupplierSuite1 MakeSupplierSuite() {
  VELLUM_SupplierSuite1 suite{};
  suite.CreatePen = KitCreatePen;
  std::fill(std::begin(suite.unused1), std::end(suite.unused1), KitUnusedEntry);
  suite.CreatePath = KitCreatePath;
  std::fill(std::begin(suite.unused7), std::end(suite.unused7), KitUnusedEntry);
  suite.ReleaseRef = KitReleaseRef;
  return suite;
}

VELLUM_SurfaceSuite2 MakeSurfaceSuite() {
  VELLUM_SurfaceSuite2 suite{};
  std::fill(std::begin(suite.unused0), std::end(suite.unused0), KitUnusedEntry);
  suite.StrokeWithPen = KitStrokeWithPen;
  return suite;
}

}  // namespace

const VELLUM_DrawSuite1* VellumDrawSuite() {
  // Built on the first call and kept until the process ends, so a plug-in may hold on to the
  // pointer. The same goes for the other tables below.
  static const VELLUM_DrawSuite1 suite = {KitGetSupplierRef, KitGetSurfaceRef};
  return &suite;
}

const VELLUM_SupplierSuite1* VellumSupplierSuite() {
  static const VELLUM_SupplierSuite1 suite = MakeSupplierSuite();
  return &suite;
}

const VELLUM_SurfaceSuite2* VellumSurfaceSuite() {
  static const VELLUM_SurfaceSuite2 suite = MakeSurfaceSuite();
  return &suite;
}

const VELLUM_PathSuite1* VellumPathSuite() {
  // The entries are matched to the table by position alone. Move and line have the same signature,
  // so swapping them would still compile.
  static const VELLUM_PathSuite1 suite = {KitPathMoveTo, KitPathLineTo, KitUnusedEntry,
                                          KitPathAddRect};
  return &suite;
}

const CustomUiSuite1* CustomUiSuite() {
  static const CustomUiSuite1 suite = {KitGetDrawingReference};
  return &suite;
}

const OverlayThemeSuite1* OverlayThemeSuite() {
  static const OverlayThemeSuite1 suite = {KitGetForegroundColor};
  return &suite;
}

const void* FindDrawingKitSuite(const char* name, int32_t version) {
  if (name == nullptr) return nullptr;
  struct Entry {
    const char* name;
    int32_t version;
    const void* suite;
  };
  // The array lives only for this call, but the suite pointers in it refer to static tables and
  // stay valid after the return.
  const Entry entries[] = {
      {VELLUM_DRAW_SUITE, VellumDrawSuiteVersion, VellumDrawSuite()},
      {VELLUM_SUPPLIER_SUITE, VellumSupplierSuiteVersion, VellumSupplierSuite()},
      {VELLUM_SURFACE_SUITE, VellumSurfaceSuiteVersion, VellumSurfaceSuite()},
      {VELLUM_PATH_SUITE, VellumPathSuiteVersion, VellumPathSuite()},
      {TEVRA_CUSTOM_UI_SUITE, CustomUiSuiteVersion, CustomUiSuite()},
      {TEVRA_OVERLAY_THEME_SUITE, OverlayThemeSuiteVersion, OverlayThemeSuite()},
  };
  for (const Entry& entry : entries) {
    // Both must match exactly: a known name with another version gives null, not the nearest
    // table.
    if (entry.version == version && std::strcmp(entry.name, name) == 0) return entry.suite;
  }
  return nullptr;
}

}  // namespace tintora::host
