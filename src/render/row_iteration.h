// Hands a pixel kernel to the host's iteration services, one call per row.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"

// RenderCore passes an `area` one column wide, so the kernel runs once for each row, and `context`
// carries the number of pixels to process.
int32_t IterateRows8(HostInput* in, int32_t progressBase, int32_t progressFinal,
                     EffectWorld* source, const EffectRect* area, void* context,
                     IterateKernel8 kernel, EffectWorld* destination);
int32_t IterateRows16(HostInput* in, int32_t progressBase, int32_t progressFinal,
                      EffectWorld* source, const EffectRect* area, void* context,
                      IterateKernel16 kernel, EffectWorld* destination);
// Unlike the other two, this one depends on acquiring a suite, and it turns std::bad_alloc into
// ErrOutOfMemory.
int32_t IterateRowsFloat(HostInput* in, int32_t progressBase, int32_t progressFinal,
                         EffectWorld* source, const EffectRect* area, void* context,
                         IterateKernelFloat kernel, EffectWorld* destination);
