// The "Channel Range" value of a running instance, crossing only as the
// plug-in's flattened bytes: found among the declarations, flattened and
// made anew through the plug-in's own custom-data operations. Saved
// settings, presets and the panel all go this way.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/flattened_range_fields.h"
#include "runtime/core/instance.h"

namespace tintora::host {

// Errors are texts without the file's name; the caller puts it in front.

// The index of the "Channel Range" parameter as the plug-in declared it.
std::string FindChannelRange(ParamStore& params, int32_t* index);
// The flattened bytes of `handle` (a value of the parameter at `index`).
std::string FlattenChannelRange(Instance& instance, int32_t index, HostHandle handle,
                                FlattenedRange* out);
// A new handle (the caller owns it) made by the plug-in from `flat`.
std::string UnflattenChannelRange(Instance& instance, int32_t index, const FlattenedRange& flat,
                                  HostHandle* out);
// The value at time / timeScale (the plug-in mixing keys between them),
// flattened.
std::string ChannelRangeAt(Instance& instance, int32_t index, int32_t time, int32_t timeScale,
                           FlattenedRange* out);
// The value at the instance's current time, flattened.
std::string ChannelRangeNow(Instance& instance, int32_t index, FlattenedRange* out);
// The plug-in's failure to `what` the value, with its message.
std::string ChannelRangeFailed(Instance& instance, const char* what, int32_t err);

// The panel's view, with the plug-in's error numbers (ErrParameter when the
// effect's parameters are not there).
// The current value (when animated, as mixed at the instance's time); a
// parameter without a value stands for the default.
int32_t ReadChannelRange(Instance& instance, FlattenedRange* flat);
// A new current value made by the plug-in from `flat`; the old one is freed.
int32_t WriteChannelRange(Instance& instance, const FlattenedRange& flat);

}  // namespace tintora::host
