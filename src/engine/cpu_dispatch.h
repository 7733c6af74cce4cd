// Which instruction set the pixel kernels run on. The public kernels of
// kernels.h call the implementation chosen here; the scalar one is the
// reference every other one reproduces bit for bit.
#pragma once

#include <cstdint>

#include "engine/kernels.h"

enum class KernelIsa : uint8_t { Scalar, Sse41, Avx2 };

// Whether the kernels of an instruction set were built and this processor (and
// its operating system) can run them. Scalar always can.
bool KernelIsaSupported(KernelIsa isa);

// The fastest instruction set this processor supports.
KernelIsa BestKernelIsa();

// Makes the public kernels run on `isa`. Returns false, and changes nothing,
// when the processor cannot run it.
bool SetKernelIsa(KernelIsa isa);

// The instruction set the public kernels run on now (BestKernelIsa() until
// SetKernelIsa says otherwise).
KernelIsa ActiveKernelIsa();

const char* KernelIsaName(KernelIsa isa);

// The six kernels of one instruction set.
struct KernelSet {
  int32_t (*adjust8)(void*, int32_t, int32_t, Pixel8*, Pixel8*);
  int32_t (*colorize8)(void*, int32_t, int32_t, Pixel8*, Pixel8*);
  int32_t (*adjust16)(void*, int32_t, int32_t, Pixel16*, Pixel16*);
  int32_t (*colorize16)(void*, int32_t, int32_t, Pixel16*, Pixel16*);
  int32_t (*adjustFloat)(void*, int32_t, int32_t, PixelFloat*, PixelFloat*);
  int32_t (*colorizeFloat)(void*, int32_t, int32_t, PixelFloat*, PixelFloat*);
};

// The kernels of one instruction set, whether or not the processor supports
// it (calling an unsupported one faults); the scalar ones for a set not built.
const KernelSet& KernelsOf(KernelIsa isa);

// The implementations behind the tables, one name per instruction set.
int32_t AdjustPixels8Scalar(void* context, int32_t x, int32_t y, Pixel8* in, Pixel8* out);
int32_t ColorizePixels8Scalar(void* context, int32_t x, int32_t y, Pixel8* in, Pixel8* out);
int32_t AdjustPixels16Scalar(void* context, int32_t x, int32_t y, Pixel16* in, Pixel16* out);
int32_t ColorizePixels16Scalar(void* context, int32_t x, int32_t y, Pixel16* in, Pixel16* out);
int32_t AdjustPixelsFloatScalar(void* context, int32_t x, int32_t y, PixelFloat* in,
                                PixelFloat* out);
int32_t ColorizePixelsFloatScalar(void* context, int32_t x, int32_t y, PixelFloat* in,
                                  PixelFloat* out);

int32_t AdjustPixels8Sse41(void* context, int32_t x, int32_t y, Pixel8* in, Pixel8* out);
int32_t ColorizePixels8Sse41(void* context, int32_t x, int32_t y, Pixel8* in, Pixel8* out);
int32_t AdjustPixels16Sse41(void* context, int32_t x, int32_t y, Pixel16* in, Pixel16* out);
int32_t ColorizePixels16Sse41(void* context, int32_t x, int32_t y, Pixel16* in, Pixel16* out);
int32_t AdjustPixelsFloatSse41(void* context, int32_t x, int32_t y, PixelFloat* in,
                               PixelFloat* out);
int32_t ColorizePixelsFloatSse41(void* context, int32_t x, int32_t y, PixelFloat* in,
                                 PixelFloat* out);

int32_t AdjustPixels8Avx2(void* context, int32_t x, int32_t y, Pixel8* in, Pixel8* out);
int32_t ColorizePixels8Avx2(void* context, int32_t x, int32_t y, Pixel8* in, Pixel8* out);
int32_t AdjustPixels16Avx2(void* context, int32_t x, int32_t y, Pixel16* in, Pixel16* out);
int32_t ColorizePixels16Avx2(void* context, int32_t x, int32_t y, Pixel16* in, Pixel16* out);
int32_t AdjustPixelsFloatAvx2(void* context, int32_t x, int32_t y, PixelFloat* in, PixelFloat* out);
int32_t ColorizePixelsFloatAvx2(void* context, int32_t x, int32_t y, PixelFloat* in,
                                PixelFloat* out);
