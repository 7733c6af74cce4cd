// Commands the host sends while the user works on the panel or the control.
// The plug-in edits custom data in place, so the host hands it a copy and
// keeps the copy only when the plug-in says the value changed.
#pragma once

#include <cstdint>

#include "runtime/core/instance.h"

namespace tintora::host {

// Sends `command` with records of the instance's current values (change
// flags cleared, every custom-data value handed as a copy); an animated
// parameter's record holds its value at the instance's time. Afterwards each
// record flagged changed becomes the parameter's current value, or for an
// animated parameter its key at that time (ParamStore::EditHandleAt); an
// unflagged copy is thrown away. Outcome.changeFlags holds the flags, one per
// index.
Outcome SendParamCommand(Instance& instance, int32_t command, EffectWorld* output, void* extra);

// Custom-data handles through the plug-in (command 22). Copy: 0 with *copy
// set, or the plug-in's error. Dispose ignores a null handle.
int32_t CopyCustomValue(Instance& instance, int32_t index, HostHandle source, HostHandle* copy);
void DisposeCustomValue(Instance& instance, int32_t index, HostHandle handle);

}  // namespace tintora::host
