// The library-wide data: one 8-byte host block holding the reference of the
// registered string table, from GlobalSetup to GlobalTeardown. Every text the
// plug-in shows is fetched through that reference.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"

// The block itself, or null when there is no global handle.
uint64_t* GlobalBlock(HostHandle globalData);

// Reads the string reference out of the global block (one dereference, no
// lock). False when there is no global block.
bool ReadStringReference(HostHandle globalData, uint64_t* reference);
