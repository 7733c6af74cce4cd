// Every text the effect shows, registered with the host's string service at
// GlobalSetup and fetched by index from then on.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"

// Texts in the table (the end marker comes after them).
constexpr int32_t StringTableTextCount = 38;
constexpr int32_t StrAboutText = 0;
constexpr int32_t StrChannelItemList = 27;

// Static, writable: the host may keep its own data in the entries.
extern HostStringEntry StringTableEntries[StringTableTextCount + 1];
extern HostStringTableDescriptor StringTableDescriptor;
// What GlobalSetup hands to registerStrings.
extern HostStringTableDescriptor* const StringTableAddress;

// The default text of entry `index` (the part after "="), or "" for an index
// outside the table. For when no host string service can be asked.
const char* DefaultTableText(int32_t index);
