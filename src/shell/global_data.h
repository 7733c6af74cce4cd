// Setting up and tearing down the library-wide data (see
// plugin_base/global_block.h), and the about box.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"

// The packed version word the host reads: bits 19-25 major, 15-18 minor,
// 11-14 bug-fix, 9-10 stage, 0-8 build. Its major and minor are the
// project's version (checked where the word is handed over).
constexpr uint32_t EffectVersionWord = 0x00180E00;

// Capabilities the rest of the effect has, in the host's bit layout.
constexpr int32_t EffectCapabilityFlags = 0x06008450;
constexpr int32_t EffectCapabilityFlags2 = 0x18001440;

int32_t About(HostInput* in, HostOutput* out);
int32_t GlobalSetup(HostInput* in, HostOutput* out);
int32_t GlobalTeardown(HostInput* in, HostOutput* out);
