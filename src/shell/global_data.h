// The library-wide data: one 8-byte host block holding the reference of the
// registered string table, from GlobalSetup to GlobalTeardown.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"

// The packed version word the host reads, and the same version as shown.
constexpr uint32_t EffectVersionWord = 0x00180E00;
constexpr long EffectVersionMajor = 3;
constexpr long EffectVersionMinor = 0;

// Capabilities the rest of the effect has, in the host's bit layout.
constexpr int32_t EffectCapabilityFlags = 0x06008450;
constexpr int32_t EffectCapabilityFlags2 = 0x18001440;

// Reads the string reference out of the global block (one dereference, no
// lock). False when there is no global block.
bool ReadStringReference(HostHandle globalData, uint64_t* reference);

int32_t About(HostInput* in, HostOutput* out);
int32_t GlobalSetup(HostInput* in, HostOutput* out);
int32_t GlobalTeardown(HostInput* in, HostOutput* out);
