// Brings an AdjustState up to date from the parameter values of the host's
// current time and rebuilds the one table set that fits the colourise choice
// and the pixel depth.
#pragma once

#include <cstdint>

#include "engine/adjust_state.h"
#include "host/effect_interface.h"

int32_t UpdateAdjustState(HostInput& in, HostOutput& out, AdjustState& state, bool deep);
