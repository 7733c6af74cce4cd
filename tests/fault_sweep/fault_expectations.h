// What a step answers when one host call inside it fails.
#pragma once

#include "fault_session.h"

// Checks the faulted step's error and message against what the effect
// documents for a failure of that kind in that step.
void CheckFaultedStep(FaultKind kind, const StepResult& result);
