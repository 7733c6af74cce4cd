// Chooses the kernels the public entry points of kernels.h run: the fastest
// instruction set the processor supports, unless SetKernelIsa picked another.
// The choice is made on the first kernel call and kept in one atomic pointer
// to that set's table. Built without the vector kernels (TINTORA_SIMD off, or
// a processor other than x86-64), scalar is the only set on offer.
#include "engine/cpu_dispatch.h"

#include <atomic>

namespace {

constexpr KernelSet ScalarKernels{AdjustPixels8Scalar,     ColorizePixels8Scalar,
                                  AdjustPixels16Scalar,    ColorizePixels16Scalar,
                                  AdjustPixelsFloatScalar, ColorizePixelsFloatScalar};
#ifdef TINTORA_VECTOR_KERNELS
constexpr KernelSet Sse41Kernels{AdjustPixels8Sse41,     ColorizePixels8Sse41,
                                 AdjustPixels16Sse41,    ColorizePixels16Sse41,
                                 AdjustPixelsFloatSse41, ColorizePixelsFloatSse41};
constexpr KernelSet Avx2Kernels{AdjustPixels8Avx2,     ColorizePixels8Avx2,
                                AdjustPixels16Avx2,    ColorizePixels16Avx2,
                                AdjustPixelsFloatAvx2, ColorizePixelsFloatAvx2};
#endif

// Null until the first kernel call or SetKernelIsa; then the chosen table.
std::atomic<const KernelSet*> active{nullptr};

const KernelSet& Active() {
  const KernelSet* set = active.load(std::memory_order_relaxed);
  if (set == nullptr) {
    set = &KernelsOf(BestKernelIsa());
    active.store(set, std::memory_order_relaxed);
  }
  return *set;
}

}  // namespace

bool KernelIsaSupported(KernelIsa isa) {
  switch (isa) {
    case KernelIsa::Scalar:
      return true;
#ifdef TINTORA_VECTOR_KERNELS
    case KernelIsa::Sse41:
      return __builtin_cpu_supports("sse4.1");
    case KernelIsa::Avx2:
      return __builtin_cpu_supports("avx2");
#else
    case KernelIsa::Sse41:
    case KernelIsa::Avx2:
      return false;
#endif
  }
  return false;
}

KernelIsa BestKernelIsa() {
  if (KernelIsaSupported(KernelIsa::Avx2)) return KernelIsa::Avx2;
  if (KernelIsaSupported(KernelIsa::Sse41)) return KernelIsa::Sse41;
  return KernelIsa::Scalar;
}

bool SetKernelIsa(KernelIsa isa) {
  if (!KernelIsaSupported(isa)) return false;
  active.store(&KernelsOf(isa), std::memory_order_relaxed);
  return true;
}

KernelIsa ActiveKernelIsa() {
  const KernelSet& set = Active();
  for (KernelIsa isa : {KernelIsa::Avx2, KernelIsa::Sse41}) {
    if (KernelIsaSupported(isa) && &set == &KernelsOf(isa)) return isa;
  }
  return KernelIsa::Scalar;
}

const char* KernelIsaName(KernelIsa isa) {
  switch (isa) {
    case KernelIsa::Scalar:
      return "scalar";
    case KernelIsa::Sse41:
      return "sse41";
    case KernelIsa::Avx2:
      return "avx2";
  }
  return "unknown";
}

const KernelSet& KernelsOf(KernelIsa isa) {
#ifdef TINTORA_VECTOR_KERNELS
  if (isa == KernelIsa::Sse41) return Sse41Kernels;
  if (isa == KernelIsa::Avx2) return Avx2Kernels;
#else
  (void)isa;
#endif
  return ScalarKernels;
}

int32_t AdjustPixels8(void* context, int32_t x, int32_t y, Pixel8* in, Pixel8* out) {
  return Active().adjust8(context, x, y, in, out);
}
int32_t ColorizePixels8(void* context, int32_t x, int32_t y, Pixel8* in, Pixel8* out) {
  return Active().colorize8(context, x, y, in, out);
}
int32_t AdjustPixels16(void* context, int32_t x, int32_t y, Pixel16* in, Pixel16* out) {
  return Active().adjust16(context, x, y, in, out);
}
int32_t ColorizePixels16(void* context, int32_t x, int32_t y, Pixel16* in, Pixel16* out) {
  return Active().colorize16(context, x, y, in, out);
}
int32_t AdjustPixelsFloat(void* context, int32_t x, int32_t y, PixelFloat* in, PixelFloat* out) {
  return Active().adjustFloat(context, x, y, in, out);
}
int32_t ColorizePixelsFloat(void* context, int32_t x, int32_t y, PixelFloat* in, PixelFloat* out) {
  return Active().colorizeFloat(context, x, y, in, out);
}
