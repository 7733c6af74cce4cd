// The UserChangedParam command: moves a control's new amount into the
// "Channel Range" value, or the selected channel's amounts onto the controls.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"

int32_t HandleUserChangedParam(HostInput* in, HostOutput* out, ParamValue** params,
                               EffectWorld* output, void* extra);
