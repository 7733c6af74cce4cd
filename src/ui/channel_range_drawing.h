// Paints the "Channel Range" control: the input hue bar, the handles of the
// selected range, and the hue bar after the current adjustment.
#pragma once

#include "host/effect_interface.h"

// Failures leave as a thrown integer error code (host results) or a
// VELLUM_Exception (the drawing kit's pens and paths).
void DrawChannelRange(HostInput* in, HostOutput* out, EffectWorld* output, UiEventRecord* event);
