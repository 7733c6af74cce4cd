// Conventions every area of the plug-in relies on: showing a
// string-table text as the command's error, and the purge-and-retry
// allocation of large temporary arrays.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"

// Index of "Bad parameter value" in the string table.
constexpr int32_t StrBadParameterValue = 36;

// Fetches text `index` of the string table and shows it as the command's
// error message (flags bit 0x100).
void ReportErrorString(HostInput* in, HostOutput* out, int32_t index);

// Fetches text `index` of the string table (the display text, never the key).
const char* GetTableString(HostInput* in, int32_t index);

// Context of one purge-and-retry allocation of `count` 8-byte elements.
struct AllocationContext {
  int32_t count;
  int32_t status;
  void* pointer;  // the array once obtained; the caller frees it with operator delete[]
};

// The attempt routine handed to Kest_PurgeLoop.
int32_t AllocationAttempt(void* context, bool* done);

// Takes an array of `count` 8-byte elements through the purge-and-retry loop.
// Returns 0 with *array set, or the loop's or the attempt's error.
int32_t AllocateWorkArea(int32_t count, void** array);
void FreeWorkArea(void* array);
