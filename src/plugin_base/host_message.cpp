/*
 * Raises the flag even when no formatter is available, in which case the message buffer stays
 * untouched.
 */
#include "plugin_base/host_message.h"

void ShowMessage(HostInput* in, HostOutput* out, const char* text) {
  if (out == nullptr) return;
  out->flags |= OutFlagShowMessage;
  if (in == nullptr || in->utils == nullptr || in->utils->formatMessage == nullptr) return;
  in->utils->formatMessage(out->message, "%s", text != nullptr ? text : "");
}
