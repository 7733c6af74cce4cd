/*
 * Implements the drawing suites a plug-in calls to stroke lines and rectangles on a control
 * surface, using Cairo. Each reference handed out is an encoded number rather than an address; the
 * suite entries decode it with Find or FindLive, check its kind, and pass the work to the
 * DrawingKit that made it. A caller gets the supplier and surface from a draw reference, makes a
 * pen and a path, fills the path, strokes and releases both. Released objects stay known until
 * DiscardReleased frees their slots, which lets a second release be recognised. Kit methods first
 * ask TakeFault whether this call is set to fail.
 */
#include "runtime/drawing_kit.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

namespace tintora::host {

enum class KitKind : uint8_t { Draw, Supplier, Surface, Pen, Path };
// A Released object still resolves, so that releasing it again can be counted, but FindLive
// refuses it for other uses. A Free slot does not resolve until Keep fills it again.
enum class SlotState : uint8_t { Free, Live, Released };

struct PathStep {
  enum Kind { Move, Line, Rect } kind;
  double x, y, width, height;
};

// What every reference names.
struct KitObject {
  KitKind kind = KitKind::Draw;
  SlotState state = SlotState::Live;
  uint32_t generation = 0;  // of the slot, part of the reference
  DrawingKit* kit = nullptr;
  uintptr_t reference = 0;            // the one that names this object
  ControlSurface* surface = nullptr;  // Draw and Surface
  uintptr_t supplier = 0;             // Draw
  uintptr_t surfaceRef = 0;           // Draw
  std::array<uint8_t, 4> colour{};    // Pen: R, G, B, A as the kit paints them
  double width = 0;                   // Pen
  std::vector<PathStep> steps;        // Path
  // Surface: one Cairo context for every stroke, made on the first. Its
  // source is the colour of the last pen it stroked with.
  cairo_t* cairo = nullptr;
  bool sourceSet = false;
};

namespace {

// A reference, from the top bit down: a tag no user-space address has, the
// kit's table slot and generation, the object's slot generation and index.
constexpr uintptr_t ReferenceTag = 0xa5;
// The fields are 8 bits of tag, 12 of kit slot, 12 of kit generation, 12 of object generation and
// 20 of index. Kit slot 1 in generation 1, object generation 0, index 2 gives 0xa500100100000002.
// The shifts and the masks below must change together.
constexpr int TagShift = 56;
constexpr int KitSlotShift = 44;
constexpr int KitGenerationShift = 32;
constexpr int ObjectGenerationShift = 20;
constexpr uint32_t KitSlots = 1u << 12;
constexpr uint32_t GenerationMask = (1u << 12) - 1;
constexpr uint32_t ObjectSlots = 1u << 20;

static_assert(sizeof(uintptr_t) == 8, "references need 64 bits");

uintptr_t EncodeReference(uint32_t kitSlot, uint32_t kitGeneration, uint32_t objectGeneration,
                          uint32_t index) {
  // The fields are widened before they are shifted, since shifting a 32-bit value by 32 or more is
  // undefined. Callers keep each field within its width, as nothing is masked here.
  return ReferenceTag << TagShift | uintptr_t{kitSlot} << KitSlotShift |
         uintptr_t{kitGeneration} << KitGenerationShift |
         uintptr_t{objectGeneration} << ObjectGenerationShift | index;
}

// Every kit alive, by slot. Slots are claimed and given back under the lock;
// the drawing path only loads the pointer.
struct KitTable {
  std::mutex lock;
  std::array<std::atomic<DrawingKit*>, KitSlots> kits{};
  // Plain integers, read and written only under the lock. A slot's count outlives its kit, which
  // is how the next kit there gets a different generation.
  std::array<uint32_t, KitSlots> generations{};
};

KitTable& TheKits() {
  static KitTable table;
  return table;
}

// Decodes a reference without dereferencing it, so null, an ordinary pointer or a stale reference
// gives null instead of a bad read. The tag is tested first; Resolve then compares both
// generations. The acquire load pairs with the release store in the DrawingKit constructor, so a
// kit found here has its generation set.
KitObject* Find(const void* reference) {
  const auto bits = reinterpret_cast<uintptr_t>(reference);
  if (bits >> TagShift != ReferenceTag) return nullptr;
  const uint32_t kitSlot = (bits >> KitSlotShift) & (KitSlots - 1);
  DrawingKit* kit = TheKits().kits[kitSlot].load(std::memory_order_acquire);
  return kit == nullptr ? nullptr : kit->Resolve(bits);
}

// A known, unreleased object of the given kind, or null.
KitObject* FindLive(const void* reference, KitKind kind) {
  KitObject* object = Find(reference);
  if (object == nullptr || object->kind != kind || object->state != SlotState::Live) return nullptr;
  return object;
}

bool Finite(double value) {
  return std::isfinite(value);
}

// The area a stroke with square caps covers when its path is a single
// horizontal or vertical segment and that area has whole-pixel edges. Filling
// such a box paints exactly the pixels the stroke paints (each pixel whose
// centre lies inside), through Cairo's much cheaper path for aligned boxes.
struct Box {
  double x, y, width, height;
};

// A line from (10.5, 4.5) to (19.5, 4.5) with width 1 becomes the box x 10, y 4, width 10, height
// 1: square caps add half the width at each end. A segment of no length is neither upright nor
// level and goes to the stroker, as do longer paths and those holding a rectangle.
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
    // One edge off the pixel grid is enough to refuse the box, because the pixels covered would
    // then depend on Cairo's own rounding.
    if (edge != std::floor(edge) || std::abs(edge) > Reach) return std::nullopt;
  }
  return box;
}

// Paints `box` in an opaque colour straight into the surface's pixels, which
// is what Cairo's fill gives: nothing shows through, and a channel n/255
// becomes n. False when the surface is not a sound ARGB32 image.
bool FillOpaqueBox(cairo_surface_t* target, const Box& box, const std::array<uint8_t, 4>& colour) {
  // Only full alpha qualifies: a translucent colour has to be blended with what is already there,
  // and this function overwrites.
  if (colour[3] != 255 || cairo_surface_status(target) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32) {
    return false;
  }
  const double width = cairo_image_surface_get_width(target);
  const double height = cairo_image_surface_get_height(target);
  // Clamping happens in floating point, before the conversion to int, so that a box reaching
  // outside the image is cut to it.
  const int left = static_cast<int>(std::clamp(box.x, 0.0, width));
  const int right = static_cast<int>(std::clamp(box.x + box.width, 0.0, width));
  const int top = static_cast<int>(std::clamp(box.y, 0.0, height));
  const int bottom = static_cast<int>(std::clamp(box.y + box.height, 0.0, height));
  // Nothing of the box lies on the image. That counts as painted, so the result is true and Stroke
  // does not go on to Cairo.
  if (left >= right || top >= bottom) return true;
  // Cairo requires a flush before its pixels are touched directly and a dirty mark afterwards;
  // otherwise pending drawing or cached copies could disagree with the image.
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  // ARGB32 pixels are native-endian 32-bit words with alpha on top, so writing whole words gives
  // the right byte order on any machine. With full alpha the premultiplied channels equal the
  // plain ones.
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
    // cairo_create does not return null; on failure it gives a context in an error state, which
    // Stroke finds through cairo_status.
    surface.cairo = cairo_create(surface.surface->Cairo());
    // Without antialiasing a pixel is painted exactly when its centre lies
    // in the stroke, so a width-1 line through pixel centres paints one row
    // or column in the pen's colour. Square caps and mitred joins make a
    // line from one pixel centre to another cover both end pixels and
    // outline corners.
    cairo_set_antialias(surface.cairo, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_cap(surface.cairo, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(surface.cairo, CAIRO_LINE_JOIN_MITER);
    // A new context starts with Cairo's default source. Without this reset, a surface whose
    // earlier context was dropped after an error would match its remembered colour and skip
    // setting the source.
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
  // Rounds to nearest, halves upward: 0.5 gives 127.5 and so 128.
  return static_cast<uint8_t>(std::lround(static_cast<double>(value) * 255.0));
}

// ---------------------------------------------------------------------------
// The suite entries
// ---------------------------------------------------------------------------

extern "C" {

// Fills suite positions that have no implementation, so that a call there gets an error code
// instead of jumping through a null pointer.
static int32_t KitUnusedEntry(void) {
  return KitErrUnsupported;
}

// Typical of the suite entries: null arguments are refused first, then the reference is resolved,
// then the kit does the work. On an error *out keeps its earlier content.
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

// Uses Find rather than FindLive so that an object released before still reaches Release, which
// counts the repeat. Draw, supplier and surface references are refused, since they belong to the
// kit and not to the caller.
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
  // All three must come from one kit. A pen or path of another kit is refused even though it is
  // live.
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
  // Success with *out still null: a caller has to look at the reference as well as the error code.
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
  // The named entries and the filler arrays together set the table's layout, so an entry given a
  // real function must keep its position.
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

// Name and version must both match exactly; a different version gives null, not the nearest one.
// The suites are static tables, so the pointer stays good after the call.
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

DrawingKit::DrawingKit() {
  KitTable& table = TheKits();
  std::lock_guard guard(table.lock);
  // Takes the lowest empty slot. Raising the slot's generation makes references left over from an
  // earlier kit there fail in Resolve. The generation is set before the pointer is stored, because
  // readers load that pointer without the lock.
  for (uint32_t slot = 0; slot < KitSlots; ++slot) {
    if (table.kits[slot].load(std::memory_order_relaxed) != nullptr) continue;
    slot_ = static_cast<int32_t>(slot);
    generation_ = table.generations[slot] = (table.generations[slot] + 1) & GenerationMask;
    table.kits[slot].store(this, std::memory_order_release);
    return;
  }
}

DrawingKit::~DrawingKit() {
  // Surfaces own their Cairo contexts, one at most each, and those are destroyed here. Emptying
  // the table slot afterwards makes later lookups of this kit's references give null.
  for (KitObject& object : objects_) {
    if (object.cairo != nullptr) cairo_destroy(object.cairo);
  }
  if (slot_ < 0) return;
  KitTable& table = TheKits();
  std::lock_guard guard(table.lock);
  table.kits[static_cast<size_t>(slot_)].store(nullptr, std::memory_order_release);
}

// Finds the object a reference names, or null if the kit, slot or generation no longer fits.
// Released objects are returned too; callers that need a live one go through FindLive. The pointer
// leads into objects_, which can move when Keep adds an object, so it must not be held across a
// Keep.
KitObject* DrawingKit::Resolve(uintptr_t reference) {
  const uint32_t kitGeneration = (reference >> KitGenerationShift) & GenerationMask;
  const uint32_t objectGeneration = (reference >> ObjectGenerationShift) & GenerationMask;
  const uint32_t index = reference & (ObjectSlots - 1);
  if (kitGeneration != generation_ || index >= objects_.size()) return nullptr;
  KitObject& object = objects_[index];
  if (object.state == SlotState::Free || object.generation != objectGeneration) return nullptr;
  return &object;
}

// Takes a slot for a new object, reusing freed ones before the table grows, and writes its
// reference. Returns null when the 20-bit index is used up or the kit has no place in the kit
// table, as its references could not be looked up then.
KitObject* DrawingKit::Keep(KitKind kind, uintptr_t* reference) {
  uint32_t index = 0;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else if (slot_ >= 0 && objects_.size() < ObjectSlots) {
    index = static_cast<uint32_t>(objects_.size());
    objects_.emplace_back();
  } else {
    return nullptr;
  }
  KitObject& object = objects_[index];
  // A reused slot keeps its path storage (empty) and its generation.
  object.kind = kind;
  object.state = SlotState::Live;
  object.kit = this;
  object.surface = nullptr;
  object.colour = {};
  object.width = 0;
  object.reference =
      EncodeReference(static_cast<uint32_t>(slot_), generation_, object.generation, index);
  *reference = object.reference;
  return &object;
}

// Makes the three objects a drawing context needs and returns the draw reference, through which
// the other two are reached. The kit stores only the address of `surface`, so the surface has to
// live as long as anything strokes on it.
_VELLUM_DrawRef* DrawingKit::AttachSurface(ControlSurface& surface) {
  uintptr_t supplier = 0, surfaceRef = 0, reference = 0;
  if (Keep(KitKind::Supplier, &supplier) == nullptr) return nullptr;
  KitObject* target = Keep(KitKind::Surface, &surfaceRef);
  if (target == nullptr) return nullptr;
  // Set before the next Keep, which may move the objects and leave `target` dangling.
  target->surface = &surface;
  KitObject* draw = Keep(KitKind::Draw, &reference);
  if (draw == nullptr) return nullptr;
  draw->surface = &surface;
  draw->supplier = supplier;
  draw->surfaceRef = surfaceRef;
  return reinterpret_cast<_VELLUM_DrawRef*>(reference);
}

// Arms one failure: nth 1 hits the next such call, 3 the third. Zero or a negative nth disarms,
// and a new setting replaces the old one for that call.
void DrawingKit::FailCall(KitCall call, int32_t nth, int32_t code) {
  faults_[static_cast<size_t>(call)] = {std::max(nth, 0), code};
}

void DrawingKit::ClearFaults() {
  faults_ = {};
}

int32_t DrawingKit::TakeFault(KitCall call) {
  Fault& fault = faults_[static_cast<size_t>(call)];
  if (fault.remaining == 0) return ErrNone;
  // Counts down and fails once. With nth 2 the first call takes remaining from 2 to 1 and passes,
  // the second reaches 0 and returns the code, and later calls pass again.
  return --fault.remaining == 0 ? fault.code : ErrNone;
}

// Makes released slots available again. The raised generation stops old references from resolving,
// even after the slot holds a new object. Until this runs no released slot is reused, so a
// repeated release cannot hit a newer pen or path.
void DrawingKit::DiscardReleased() {
  for (uint32_t index : releasedSlots_) {
    KitObject& object = objects_[index];
    object.state = SlotState::Free;
    object.generation = (object.generation + 1) & GenerationMask;
    freeSlots_.push_back(index);
  }
  releasedSlots_.clear();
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
  // Tested before Keep, so a refused width takes no slot and leaves the counts alone.
  if (!Finite(width) || width < 0) return KitErrBadArgument;
  uintptr_t reference = 0;
  KitObject* pen = Keep(KitKind::Pen, &reference);
  if (pen == nullptr) return ErrOutOfMemory;
  pen->colour = {ColourChannel8(colour->red), ColourChannel8(colour->green),
                 ColourChannel8(colour->blue), ColourChannel8(colour->alpha)};
  pen->width = width;
  *out = reinterpret_cast<_VELLUM_PenRef*>(reference);
  ++livePens_;
  ++pensMade_;
  return ErrNone;
}

int32_t DrawingKit::CreatePath(_VELLUM_PathRef** out) {
  if (int32_t fault = TakeFault(KitCall::CreatePath)) return fault;
  uintptr_t reference = 0;
  if (Keep(KitKind::Path, &reference) == nullptr) return ErrOutOfMemory;
  *out = reinterpret_cast<_VELLUM_PathRef*>(reference);
  ++livePaths_;
  ++pathsMade_;
  return ErrNone;
}

int32_t DrawingKit::Release(KitObject* object) {
  // A repeat is counted before the fault is asked for, so it does not use up a planned ReleaseRef
  // failure.
  if (object->state == SlotState::Released) {
    ++badReleases_;
    return KitErrBadReference;
  }
  // A planned failure leaves the object live and counted, so the caller can still release it.
  if (int32_t fault = TakeFault(KitCall::ReleaseRef)) return fault;
  object->state = SlotState::Released;
  // Clearing keeps the vector's storage, which a later path in this slot uses again.
  object->steps.clear();
  // The index is recovered from the object's position, which relies on objects_ being contiguous.
  releasedSlots_.push_back(static_cast<uint32_t>(object - objects_.data()));
  --(object->kind == KitKind::Pen ? livePens_ : livePaths_);
  return ErrNone;
}

int32_t DrawingKit::MoveTo(KitObject* path, float x, float y) {
  if (int32_t fault = TakeFault(KitCall::PathMoveTo)) return fault;
  if (!Finite(x) || !Finite(y)) return KitErrBadArgument;
  // Steps are only recorded here. Cairo sees them when the path is stroked, and a stroke leaves
  // them in place, so one path can be stroked several times.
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
  *out = reinterpret_cast<_VELLUM_DrawRef*>(draw->reference);
  return ErrNone;
}

// Tries the cheapest way first: an aligned box in an opaque colour is written straight into the
// pixels, a box that cannot be written so is filled by Cairo, and everything else is stroked.
// strokes_ goes up only for calls that succeed.
int32_t DrawingKit::Stroke(KitObject* surface, KitObject* pen, KitObject* path) {
  if (int32_t fault = TakeFault(KitCall::StrokeWithPen)) return fault;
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
    // Set for each stroke because the context is shared by all pens used on this surface.
    // cairo_stroke then clears the context's path, so the next call starts empty.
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
