#include "runtime/drawing_kit.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace tintora::host {

enum class KitKind { Draw, Supplier, Surface, Pen, Path };

struct PathStep {
  enum Kind { Move, Line, Rect } kind;
  double x, y, width, height;
};

// What every reference handed out points to.
struct KitObject {
  KitKind kind = KitKind::Draw;
  DrawingKit* kit = nullptr;
  bool released = false;
  ControlSurface* surface = nullptr;  // Draw and Surface
  KitObject* supplier = nullptr;      // Draw
  KitObject* surfaceRef = nullptr;    // Draw
  std::array<uint8_t, 4> colour{};    // Pen: R, G, B, A as the kit paints them
  double width = 0;                   // Pen
  std::vector<PathStep> steps;        // Path
};

namespace {

// Every live reference of every kit. The suite functions look a reference up
// here before touching it.
struct Registry {
  std::mutex lock;
  std::unordered_map<const void*, KitObject*> objects;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

void Register(KitObject* object) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  registry.objects[object] = object;
}

void Unregister(const KitObject* object) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  registry.objects.erase(object);
}

KitObject* Find(const void* reference) {
  if (reference == nullptr) return nullptr;
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  auto found = registry.objects.find(reference);
  return found == registry.objects.end() ? nullptr : found->second;
}

// A registered, unreleased object of the given kind, or null.
KitObject* FindLive(const void* reference, KitKind kind) {
  KitObject* object = Find(reference);
  if (object == nullptr || object->kind != kind || object->released) return nullptr;
  return object;
}

bool Finite(double value) {
  return std::isfinite(value);
}

std::unique_ptr<KitObject> NewObject(KitKind kind) {
  auto object = std::make_unique<KitObject>();
  object->kind = kind;
  return object;
}

}  // namespace

uint8_t ColourChannel8(float value) {
  if (!(value > 0.0f)) return 0;  // also NaN
  if (value >= 1.0f) return 255;
  return static_cast<uint8_t>(std::lround(static_cast<double>(value) * 255.0));
}

// ---------------------------------------------------------------------------
// The suite entries
// ---------------------------------------------------------------------------

extern "C" {

static int32_t KitUnusedEntry(void) {
  return KitErrUnsupported;
}

static int32_t KitGetSupplierRef(_VELLUM_DrawRef* draw, _VELLUM_SupplierRef** out) {
  if (out == nullptr) return ErrNullArgument;
  KitObject* object = FindLive(draw, KitKind::Draw);
  if (object == nullptr) return KitErrBadReference;
  return object->kit->GetSupplier(object, out);
}

static int32_t KitGetSurfaceRef(_VELLUM_DrawRef* draw, _VELLUM_SurfaceRef** out) {
  if (out == nullptr) return ErrNullArgument;
  KitObject* object = FindLive(draw, KitKind::Draw);
  if (object == nullptr) return KitErrBadReference;
  return object->kit->GetSurface(object, out);
}

static int32_t KitCreatePen(_VELLUM_SupplierRef* supplier, const VELLUM_ColorRGB* colour,
                            float width, _VELLUM_PenRef** out) {
  if (out == nullptr || colour == nullptr) return ErrNullArgument;
  KitObject* object = FindLive(supplier, KitKind::Supplier);
  if (object == nullptr) return KitErrBadReference;
  return object->kit->CreatePen(colour, width, out);
}

static int32_t KitCreatePath(_VELLUM_SupplierRef* supplier, _VELLUM_PathRef** out) {
  if (out == nullptr) return ErrNullArgument;
  KitObject* object = FindLive(supplier, KitKind::Supplier);
  if (object == nullptr) return KitErrBadReference;
  return object->kit->CreatePath(out);
}

static int32_t KitReleaseRef(void* reference) {
  KitObject* object = Find(reference);
  if (object == nullptr || (object->kind != KitKind::Pen && object->kind != KitKind::Path)) {
    return KitErrBadReference;
  }
  return object->kit->Release(object);
}

static int32_t KitStrokeWithPen(_VELLUM_SurfaceRef* surface, _VELLUM_PenRef* pen,
                                _VELLUM_PathRef* path) {
  KitObject* surfaceObject = FindLive(surface, KitKind::Surface);
  KitObject* penObject = FindLive(pen, KitKind::Pen);
  KitObject* pathObject = FindLive(path, KitKind::Path);
  if (surfaceObject == nullptr || penObject == nullptr || pathObject == nullptr ||
      penObject->kit != surfaceObject->kit || pathObject->kit != surfaceObject->kit) {
    return KitErrBadReference;
  }
  return surfaceObject->kit->Stroke(surfaceObject, penObject, pathObject);
}

static int32_t KitPathMoveTo(_VELLUM_PathRef* path, float x, float y) {
  KitObject* object = FindLive(path, KitKind::Path);
  if (object == nullptr) return KitErrBadReference;
  return object->kit->MoveTo(object, x, y);
}

static int32_t KitPathLineTo(_VELLUM_PathRef* path, float x, float y) {
  KitObject* object = FindLive(path, KitKind::Path);
  if (object == nullptr) return KitErrBadReference;
  return object->kit->LineTo(object, x, y);
}

static int32_t KitPathAddRect(_VELLUM_PathRef* path, const VELLUM_FloatRect* rect) {
  if (rect == nullptr) return ErrNullArgument;
  KitObject* object = FindLive(path, KitKind::Path);
  if (object == nullptr) return KitErrBadReference;
  return object->kit->AddRect(object, rect);
}

static int32_t KitGetDrawingReference(UiContextHandle context, _VELLUM_DrawRef** out) {
  if (out == nullptr || context == nullptr || *context == nullptr) return ErrNullArgument;
  *out = nullptr;
  const void* hostData = (*context)->hostData;
  if (hostData == nullptr) return ErrNone;  // a context without a surface
  KitObject* object = FindLive(hostData, KitKind::Draw);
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
  const Entry entries[] = {
      {VELLUM_DRAW_SUITE, VellumDrawSuiteVersion, VellumDrawSuite()},
      {VELLUM_SUPPLIER_SUITE, VellumSupplierSuiteVersion, VellumSupplierSuite()},
      {VELLUM_SURFACE_SUITE, VellumSurfaceSuiteVersion, VellumSurfaceSuite()},
      {VELLUM_PATH_SUITE, VellumPathSuiteVersion, VellumPathSuite()},
      {TEVRA_CUSTOM_UI_SUITE, CustomUiSuiteVersion, CustomUiSuite()},
      {TEVRA_OVERLAY_THEME_SUITE, OverlayThemeSuiteVersion, OverlayThemeSuite()},
  };
  for (const Entry& entry : entries) {
    if (entry.version == version && std::strcmp(entry.name, name) == 0) return entry.suite;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// DrawingKit
// ---------------------------------------------------------------------------

DrawingKit::DrawingKit() = default;

DrawingKit::~DrawingKit() {
  for (const auto& object : objects_) Unregister(object.get());
}

KitObject* DrawingKit::Keep(std::unique_ptr<KitObject> object) {
  object->kit = this;
  objects_.push_back(std::move(object));
  Register(objects_.back().get());
  return objects_.back().get();
}

_VELLUM_DrawRef* DrawingKit::AttachSurface(ControlSurface& surface) {
  auto supplier = NewObject(KitKind::Supplier);
  auto surfaceRef = NewObject(KitKind::Surface);
  surfaceRef->surface = &surface;
  auto draw = NewObject(KitKind::Draw);
  draw->surface = &surface;
  draw->supplier = Keep(std::move(supplier));
  draw->surfaceRef = Keep(std::move(surfaceRef));
  return reinterpret_cast<_VELLUM_DrawRef*>(Keep(std::move(draw)));
}

void DrawingKit::FailCall(KitCall call, int32_t nth, int32_t code) {
  faults_[static_cast<size_t>(call)] = {std::max(nth, 0), code};
}

void DrawingKit::ClearFaults() {
  faults_ = {};
}

int32_t DrawingKit::TakeFault(KitCall call) {
  Fault& fault = faults_[static_cast<size_t>(call)];
  if (fault.remaining == 0) return ErrNone;
  return --fault.remaining == 0 ? fault.code : ErrNone;
}

void DrawingKit::DiscardReleased() {
  std::erase_if(objects_, [](const std::unique_ptr<KitObject>& object) {
    if (!object->released) return false;
    Unregister(object.get());
    return true;
  });
}

int32_t DrawingKit::GetSupplier(KitObject* draw, _VELLUM_SupplierRef** out) {
  if (int32_t fault = TakeFault(KitCall::GetSupplierRef)) return fault;
  *out = reinterpret_cast<_VELLUM_SupplierRef*>(draw->supplier);
  return ErrNone;
}

int32_t DrawingKit::GetSurface(KitObject* draw, _VELLUM_SurfaceRef** out) {
  if (int32_t fault = TakeFault(KitCall::GetSurfaceRef)) return fault;
  *out = reinterpret_cast<_VELLUM_SurfaceRef*>(draw->surfaceRef);
  return ErrNone;
}

int32_t DrawingKit::CreatePen(const VELLUM_ColorRGB* colour, float width, _VELLUM_PenRef** out) {
  if (int32_t fault = TakeFault(KitCall::CreatePen)) return fault;
  if (!Finite(width) || width < 0) return KitErrBadArgument;
  auto pen = NewObject(KitKind::Pen);
  pen->colour = {ColourChannel8(colour->red), ColourChannel8(colour->green),
                 ColourChannel8(colour->blue), ColourChannel8(colour->alpha)};
  pen->width = width;
  *out = reinterpret_cast<_VELLUM_PenRef*>(Keep(std::move(pen)));
  ++livePens_;
  ++pensMade_;
  return ErrNone;
}

int32_t DrawingKit::CreatePath(_VELLUM_PathRef** out) {
  if (int32_t fault = TakeFault(KitCall::CreatePath)) return fault;
  auto path = NewObject(KitKind::Path);
  *out = reinterpret_cast<_VELLUM_PathRef*>(Keep(std::move(path)));
  ++livePaths_;
  ++pathsMade_;
  return ErrNone;
}

int32_t DrawingKit::Release(KitObject* object) {
  if (object->released) {
    ++badReleases_;
    return KitErrBadReference;
  }
  if (int32_t fault = TakeFault(KitCall::ReleaseRef)) return fault;
  object->released = true;
  object->steps.clear();
  --(object->kind == KitKind::Pen ? livePens_ : livePaths_);
  return ErrNone;
}

int32_t DrawingKit::MoveTo(KitObject* path, float x, float y) {
  if (int32_t fault = TakeFault(KitCall::PathMoveTo)) return fault;
  if (!Finite(x) || !Finite(y)) return KitErrBadArgument;
  path->steps.push_back({PathStep::Move, x, y, 0, 0});
  return ErrNone;
}

int32_t DrawingKit::LineTo(KitObject* path, float x, float y) {
  if (int32_t fault = TakeFault(KitCall::PathLineTo)) return fault;
  if (!Finite(x) || !Finite(y)) return KitErrBadArgument;
  path->steps.push_back({PathStep::Line, x, y, 0, 0});
  return ErrNone;
}

int32_t DrawingKit::AddRect(KitObject* path, const VELLUM_FloatRect* rect) {
  if (int32_t fault = TakeFault(KitCall::PathAddRect)) return fault;
  if (!Finite(rect->left) || !Finite(rect->top) || !Finite(rect->width) || !Finite(rect->height)) {
    return KitErrBadArgument;
  }
  path->steps.push_back({PathStep::Rect, rect->left, rect->top, rect->width, rect->height});
  return ErrNone;
}

int32_t DrawingKit::DrawingReference(KitObject* draw, _VELLUM_DrawRef** out) {
  if (int32_t fault = TakeFault(KitCall::GetDrawingReference)) return fault;
  *out = reinterpret_cast<_VELLUM_DrawRef*>(draw);
  return ErrNone;
}

int32_t DrawingKit::Stroke(KitObject* surface, KitObject* pen, KitObject* path) {
  if (int32_t fault = TakeFault(KitCall::StrokeWithPen)) return fault;
  cairo_t* cr = cairo_create(surface->surface->Cairo());
  // Without antialiasing a pixel is painted exactly when its centre lies in
  // the stroke, so a width-1 line through pixel centres paints one row or
  // column in the pen's colour. Square caps and mitred joins make a line from
  // one pixel centre to another cover both end pixels and outline corners.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, pen->width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  // Channels given as n/255 come out of Cairo's conversion as n exactly.
  cairo_set_source_rgba(cr, pen->colour[0] / 255.0, pen->colour[1] / 255.0, pen->colour[2] / 255.0,
                        pen->colour[3] / 255.0);
  for (const PathStep& step : path->steps) {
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
  cairo_stroke(cr);
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface->surface->Cairo());
  if (status != CAIRO_STATUS_SUCCESS) return KitErrUnsupported;
  ++strokes_;
  return ErrNone;
}

}  // namespace tintora::host
