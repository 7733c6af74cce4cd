/*
 * Declares the parameters, then makes the sequence data, stopping at the first failure.
 */
#include "runtime/core/instance_setup.h"

namespace tintora::host {

Outcome SetUpInstance(Instance& instance) {
  Outcome params = instance.Send(CmdParamsSetup);
  if (params.error != 0) return params;
  return instance.Send(CmdSequenceSetup);
}

}  // namespace tintora::host
