// The render commands: classic Render with the host's input and output worlds,
// and the smart pair SmartPreRender / SmartRender.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"

int32_t RenderFrame(HostInput* in, HostOutput* out, EffectWorld* source, EffectRect area,
                    EffectWorld* output);
int32_t SmartPreRenderFrame(HostInput* in, HostOutput* out, PreRenderExtra* extra);
int32_t SmartRenderFrame(HostInput* in, HostOutput* out, SmartRenderExtra* extra);
