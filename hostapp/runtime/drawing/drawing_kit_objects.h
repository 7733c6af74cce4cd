// The objects behind the drawing kit's references, shared by the parts of
// the kit: the references themselves, the Cairo drawing and the suite
// entries.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <vector>

#include "runtime/drawing/drawing_kit_host.h"

namespace tintora::host {

enum class KitKind : uint8_t { Draw, Supplier, Surface, Pen, Path };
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

// The object `reference` names if it is one of a live kit's, else null.
KitObject* FindKitObject(const void* reference);
// A known, unreleased object of the given kind, or null.
KitObject* FindLiveKitObject(const void* reference, KitKind kind);

// The reference of object `index` of the kit in table slot `kitSlot`.
uintptr_t EncodeReference(uint32_t kitSlot, uint32_t kitGeneration, uint32_t objectGeneration,
                          uint32_t index);
// The next generation of a slot.
uint32_t NextGeneration(uint32_t generation);
// How many objects one kit holds at most.
constexpr uint32_t KitObjectSlots = 1u << 20;

// Frees the Cairo context a surface object made for its strokes.
void DestroyCairo(KitObject& object);

}  // namespace tintora::host
