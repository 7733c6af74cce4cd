// Telling the host that a command failed, with a text for the user.
#pragma once

#include "host/effect_interface.h"

// Sets the show-message flag and writes `text` into out->message. The text is
// shown as it stands: it never acts as a format, so a translated text holding
// a "%" cannot make the host read arguments that were never passed.
void ShowMessage(HostInput* in, HostOutput* out, const char* text);
