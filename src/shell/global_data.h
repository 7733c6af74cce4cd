// The library-wide data: one 8-byte host block holding the reference of the
// registered string table, from GlobalSetup to GlobalTeardown.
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

// Reads the string reference out of the global block (one dereference, no
// lock). False when there is no global block.
bool ReadStringReference(HostHandle globalData, uint64_t* reference);

int32_t About(HostInput* in, HostOutput* out);
int32_t GlobalSetup(HostInput* in, HostOutput* out);
int32_t GlobalTeardown(HostInput* in, HostOutput* out);
