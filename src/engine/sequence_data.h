// The instance's sequence data: one AdjustState in a host handle, a working
// cache that is never saved.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"

struct AdjustState;

// The state a new sequence starts with: defaults, the colourise amounts'
// defaults, every table built. Returns the tables' error, or 0.
int32_t SetUpAdjustState(AdjustState& state);

int32_t SequenceSetup(HostInput* in, HostOutput* out, ParamValue** params, EffectWorld* output);
// Frees any sequence data, then sets it up afresh (command 6, and on demand).
int32_t ResetSequenceData(HostInput* in, HostOutput* out, ParamValue** params, EffectWorld* output);
// Commands 7 and 8: frees the sequence data.
int32_t SequenceFree(HostInput* in, HostOutput* out);
