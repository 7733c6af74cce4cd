// Declares the effect's parameters to the host.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"
#include "plugin_base/param_indices.h"

int32_t ParamsSetup(HostInput* in, HostOutput* out, ParamValue** params, EffectWorld* output);
