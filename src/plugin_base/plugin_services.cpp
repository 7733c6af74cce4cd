/*
 * Fetches texts from the host by the registered reference and falls back to the built-in table, so
 * the result is never null.
 */
#include "plugin_base/plugin_services.h"

#include "plugin_base/global_block.h"
#include "plugin_base/host_message.h"
#include "plugin_base/string_table.h"

const char* GetTableString(HostInput* in, int32_t index) {
  uint64_t reference = 0;
  // The order of the tests matters: `in` must be known non-null before its fields are read.
  if (in == nullptr || !ReadStringReference(in->globalData, &reference) || in->getString == nullptr)
    return DefaultTableText(index);
  const char* text = in->getString(reference, index, 0, 0);
  // Callers keep and print the pointer: never hand them a null.
  return text != nullptr ? text : DefaultTableText(index);
}

void ReportErrorString(HostInput* in, HostOutput* out, int32_t index) {
  ShowMessage(in, out, GetTableString(in, index));
}
