// The drawing kit's references: how they are encoded and decoded, and the
// process-wide table of kits that lets an entry find the kit of a reference.

#include <atomic>
#include <mutex>

#include "runtime/drawing/drawing_kit_objects.h"

namespace tintora::host {

namespace {

// A reference, from the top bit down: a tag no user-space address has, the
// kit's table slot and generation, the object's slot generation and index.
constexpr uintptr_t ReferenceTag = 0xa5;
constexpr int TagShift = 56;
constexpr int KitSlotShift = 44;
constexpr int KitGenerationShift = 32;
constexpr int ObjectGenerationShift = 20;
constexpr uint32_t KitSlots = 1u << 12;
constexpr uint32_t GenerationMask = (1u << 12) - 1;

static_assert(sizeof(uintptr_t) == 8, "references need 64 bits");

// Every kit alive, by slot. Slots are claimed and given back under the lock;
// the drawing path only loads the pointer.
struct KitTable {
  std::mutex lock;
  std::array<std::atomic<DrawingKit*>, KitSlots> kits{};
  std::array<uint32_t, KitSlots> generations{};
};

KitTable& TheKits() {
  static KitTable table;
  return table;
}

}  // namespace

KitObject* FindKitObject(const void* reference) {
  const auto bits = reinterpret_cast<uintptr_t>(reference);
  if (bits >> TagShift != ReferenceTag) return nullptr;
  const uint32_t kitSlot = (bits >> KitSlotShift) & (KitSlots - 1);
  DrawingKit* kit = TheKits().kits[kitSlot].load(std::memory_order_acquire);
  return kit == nullptr ? nullptr : kit->Resolve(bits);
}

KitObject* FindLiveKitObject(const void* reference, KitKind kind) {
  KitObject* object = FindKitObject(reference);
  if (object == nullptr || object->kind != kind || object->state != SlotState::Live) return nullptr;
  return object;
}

uintptr_t EncodeReference(uint32_t kitSlot, uint32_t kitGeneration, uint32_t objectGeneration,
                          uint32_t index) {
  return ReferenceTag << TagShift | uintptr_t{kitSlot} << KitSlotShift |
         uintptr_t{kitGeneration} << KitGenerationShift |
         uintptr_t{objectGeneration} << ObjectGenerationShift | index;
}

uint32_t NextGeneration(uint32_t generation) {
  return (generation + 1) & GenerationMask;
}

DrawingKit::DrawingKit() {
  KitTable& table = TheKits();
  std::lock_guard guard(table.lock);
  for (uint32_t slot = 0; slot < KitSlots; ++slot) {
    if (table.kits[slot].load(std::memory_order_relaxed) != nullptr) continue;
    slot_ = static_cast<int32_t>(slot);
    generation_ = table.generations[slot] = NextGeneration(table.generations[slot]);
    table.kits[slot].store(this, std::memory_order_release);
    return;
  }
}

DrawingKit::~DrawingKit() {
  for (KitObject& object : objects_) DestroyCairo(object);
  if (slot_ < 0) return;
  KitTable& table = TheKits();
  std::lock_guard guard(table.lock);
  table.kits[static_cast<size_t>(slot_)].store(nullptr, std::memory_order_release);
}

KitObject* DrawingKit::Resolve(uintptr_t reference) {
  const uint32_t kitGeneration = (reference >> KitGenerationShift) & GenerationMask;
  const uint32_t objectGeneration = (reference >> ObjectGenerationShift) & GenerationMask;
  const uint32_t index = reference & (KitObjectSlots - 1);
  if (kitGeneration != generation_ || index >= objects_.size()) return nullptr;
  KitObject& object = objects_[index];
  if (object.state == SlotState::Free || object.generation != objectGeneration) return nullptr;
  return &object;
}

}  // namespace tintora::host
