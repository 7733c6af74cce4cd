// Bringing a new effect instance to the point where it can render: its
// parameters declared, then its sequence data made.
#pragma once

#include "runtime/core/instance.h"

namespace tintora::host {

// Sends ParamsSetup and, if that succeeds, SequenceSetup; the outcome of the
// first command that fails, else that of SequenceSetup. The plug-in's
// GlobalSetup must have run.
Outcome SetUpInstance(Instance& instance);

}  // namespace tintora::host
