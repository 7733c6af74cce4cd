// The host's "Tevra World Suite" version 2: worlds made and freed on the
// plug-in's request, and the pixel-format query.
#pragma once

#include "host/service_suites.h"

namespace tintora::host {

// The suite table; its entries may be called from any thread.
const WorldSuite2* GetWorldSuite2();

// Entries of the table, also usable directly.
// newWorld: ErrNullArgument for a null `out`, otherwise as OwnedWorld::Make;
// *out is null on failure.
int32_t WorldSuiteNewWorld(EffectRef effectRef, int32_t width, int32_t height, uint32_t pixelFormat,
                           EffectWorld** out);
// disposeWorld: ErrNullArgument for null, ErrParameter for a world this suite
// did not make or already freed.
int32_t WorldSuiteDisposeWorld(EffectRef effectRef, EffectWorld* world);
// getPixelFormat: the world's pixelFormat field as it stands.
int32_t WorldSuiteGetPixelFormat(const EffectWorld* world, uint32_t* format);

}  // namespace tintora::host
