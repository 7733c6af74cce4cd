/*
 * Keeps the drawing kit's objects in slots and gives callers encoded references instead of
 * pointers. Keep fills a slot, the path calls record steps for a later stroke, and Release only
 * marks the object and queues its slot. The slot returns to use in DiscardReleased, so a second
 * release before then is still recognised. A non-zero answer from faults_ is returned before the
 * call changes anything.
 */
#include "runtime/drawing/drawing_kit_host.h"

#include <algorithm>
#include <cmath>

#include "runtime/drawing/drawing_kit_objects.h"

namespace tintora::host {

namespace {

bool Finite(double value) {
  return std::isfinite(value);
}

}  // namespace

// Takes the most recently freed slot first and appends a new one only up to KitObjectSlots; a
// negative slot_ rules out appending. Null means there is no room, and the caller's reference is
// then left as it was.
KitObject* DrawingKit::Keep(KitKind kind, uintptr_t* reference) {
  uint32_t index = 0;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else if (slot_ >= 0 && objects_.size() < KitObjectSlots) {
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

_VELLUM_DrawRef* DrawingKit::AttachSurface(ControlSurface& surface) {
  uintptr_t supplier = 0, surfaceRef = 0, reference = 0;
  if (Keep(KitKind::Supplier, &supplier) == nullptr) return nullptr;
  KitObject* target = Keep(KitKind::Surface, &surfaceRef);
  if (target == nullptr) return nullptr;
  // Set before the next Keep, which can append to objects_, so target is not used across that
  // call.
  target->surface = &surface;
  KitObject* draw = Keep(KitKind::Draw, &reference);
  if (draw == nullptr) return nullptr;
  draw->surface = &surface;
  // The draw object stores the references of the other two, which GetSupplier and GetSurface hand
  // out later.
  draw->supplier = supplier;
  draw->surfaceRef = surfaceRef;
  return reinterpret_cast<_VELLUM_DrawRef*>(reference);
}

void DrawingKit::DiscardReleased() {
  for (uint32_t index : releasedSlots_) {
    KitObject& object = objects_[index];
    object.state = SlotState::Free;
    // The new generation is encoded into the slot's next reference, so that one can be told from
    // the one just retired.
    object.generation = NextGeneration(object.generation);
    freeSlots_.push_back(index);
  }
  releasedSlots_.clear();
}

int32_t DrawingKit::GetSupplier(KitObject* draw, _VELLUM_SupplierRef** out) {
  if (int32_t fault = faults_.Take(FaultPoint::KitGetSupplierRef)) return fault;
  *out = reinterpret_cast<_VELLUM_SupplierRef*>(draw->supplier);
  return ErrNone;
}

int32_t DrawingKit::GetSurface(KitObject* draw, _VELLUM_SurfaceRef** out) {
  if (int32_t fault = faults_.Take(FaultPoint::KitGetSurfaceRef)) return fault;
  *out = reinterpret_cast<_VELLUM_SurfaceRef*>(draw->surfaceRef);
  return ErrNone;
}

int32_t DrawingKit::CreatePen(const VELLUM_ColorRGB* colour, float width, _VELLUM_PenRef** out) {
  if (int32_t fault = faults_.Take(FaultPoint::KitCreatePen)) return fault;
  if (!Finite(width) || width < 0) return KitErrBadArgument;
  uintptr_t reference = 0;
  KitObject* pen = Keep(KitKind::Pen, &reference);
  if (pen == nullptr) return ErrOutOfMemory;
  // Channels are clamped and rounded to 8 bits: 0.5 becomes 128, and NaN becomes 0.
  pen->colour = {ColourChannel8(colour->red), ColourChannel8(colour->green),
                 ColourChannel8(colour->blue), ColourChannel8(colour->alpha)};
  pen->width = width;
  *out = reinterpret_cast<_VELLUM_PenRef*>(reference);
  ++livePens_;
  ++pensMade_;
  return ErrNone;
}

int32_t DrawingKit::CreatePath(_VELLUM_PathRef** out) {
  if (int32_t fault = faults_.Take(FaultPoint::KitCreatePath)) return fault;
  uintptr_t reference = 0;
  if (Keep(KitKind::Path, &reference) == nullptr) return ErrOutOfMemory;
  *out = reinterpret_cast<_VELLUM_PathRef*>(reference);
  ++livePaths_;
  ++pathsMade_;
  return ErrNone;
}

int32_t DrawingKit::Release(KitObject* object) {
  // A repeated release is counted and refused before faults_ is asked.
  if (object->state == SlotState::Released) {
    ++badReleases_;
    return KitErrBadReference;
  }
  if (int32_t fault = faults_.Take(FaultPoint::KitReleaseRef)) return fault;
  object->state = SlotState::Released;
  // Keep does not clear the steps, so without this the slot's next path would start with old
  // segments.
  object->steps.clear();
  releasedSlots_.push_back(static_cast<uint32_t>(object - objects_.data()));
  // Any kind but Pen is counted as a path, so only pens and paths may be passed in.
  --(object->kind == KitKind::Pen ? livePens_ : livePaths_);
  return ErrNone;
}

int32_t DrawingKit::MoveTo(KitObject* path, float x, float y) {
  if (int32_t fault = faults_.Take(FaultPoint::KitPathMoveTo)) return fault;
  if (!Finite(x) || !Finite(y)) return KitErrBadArgument;
  path->steps.push_back({PathStep::Move, x, y, 0, 0});
  return ErrNone;
}

int32_t DrawingKit::LineTo(KitObject* path, float x, float y) {
  if (int32_t fault = faults_.Take(FaultPoint::KitPathLineTo)) return fault;
  if (!Finite(x) || !Finite(y)) return KitErrBadArgument;
  path->steps.push_back({PathStep::Line, x, y, 0, 0});
  return ErrNone;
}

int32_t DrawingKit::AddRect(KitObject* path, const VELLUM_FloatRect* rect) {
  if (int32_t fault = faults_.Take(FaultPoint::KitPathAddRect)) return fault;
  // Only finiteness is checked, so negative widths and heights are recorded as given.
  if (!Finite(rect->left) || !Finite(rect->top) || !Finite(rect->width) || !Finite(rect->height)) {
    return KitErrBadArgument;
  }
  path->steps.push_back({PathStep::Rect, rect->left, rect->top, rect->width, rect->height});
  return ErrNone;
}

// Returns the reference Keep encoded for this draw object, the same one AttachSurface gave out.
int32_t DrawingKit::DrawingReference(KitObject* draw, _VELLUM_DrawRef** out) {
  if (int32_t fault = faults_.Take(FaultPoint::KitGetDrawingReference)) return fault;
  *out = reinterpret_cast<_VELLUM_DrawRef*>(draw->reference);
  return ErrNone;
}

}  // namespace tintora::host
