// The UiEvent command for the "Channel Range" control: draw events paint it,
// a click on a handle of the selected range starts a drag, and each drag event
// moves that endpoint, kept between its neighbours.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"

int32_t HandleUiEvent(HostInput* in, HostOutput* out, ParamValue** params, EffectWorld* output,
                      UiEventRecord* event);

// True when the click fell in the handle band.
bool ClickChannelRange(HostInput* in, HostOutput* out, ParamValue** params, UiEventRecord* event);

int32_t DragChannelRange(HostInput* in, HostOutput* out, ParamValue** params, UiEventRecord* event,
                         bool* handled);
