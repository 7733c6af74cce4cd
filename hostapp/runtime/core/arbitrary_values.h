// Values of arbitrary-data parameters. Only the plug-in knows their format, so
// the host makes, copies, flattens, compares and frees every one of them by an
// ArbitraryDataCallback request to it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/effect_interface.h"

namespace tintora::host {

// Sends one request to the plug-in and returns its result.
using ArbitrarySend = std::function<int32_t(ArbitraryDataRequest&)>;

// Each function returns the plug-in's error. A function that makes a handle
// leaves null in `out` on failure: a handle the plug-in had already stored
// in the slot is disposed, so a failed request leaks nothing.
int32_t CreateValue(const ArbitrarySend& send, int32_t paramIndex, HostHandle* out);
int32_t DisposeValue(const ArbitrarySend& send, int32_t paramIndex, HostHandle handle);
int32_t CopyValue(const ArbitrarySend& send, int32_t paramIndex, HostHandle source,
                  HostHandle* out);
int32_t FlatSizeOf(const ArbitrarySend& send, int32_t paramIndex, uint32_t* size);
// Asks for the flat size first and flattens into a buffer of that size.
int32_t FlattenValue(const ArbitrarySend& send, int32_t paramIndex, HostHandle handle,
                     std::vector<uint8_t>* bytes);
// Refuses (ErrParameter) bytes whose count is not the plug-in's flat size.
int32_t UnflattenValue(const ArbitrarySend& send, int32_t paramIndex,
                       const std::vector<uint8_t>& bytes, HostHandle* out);
int32_t InterpolateValues(const ArbitrarySend& send, int32_t paramIndex, HostHandle left,
                          HostHandle right, double t, HostHandle* out);
int32_t CompareValues(const ArbitrarySend& send, int32_t paramIndex, HostHandle first,
                      HostHandle second, bool* equal);

}  // namespace tintora::host
