// The host's "Tevra Param Utils Suite" version 3. Its one entry reaches the
// control panel of the effect instance named by the effect reference.
#pragma once

#include "host/service_suites.h"

namespace tintora::host {

class ControlPanel;

const ParamUtilsSuite3* ParamUtilsSuite();

// While attached, RefreshParamUi calls for `effectRef` go to `panel`. One
// panel per reference; a later attach replaces the earlier one.
void AttachPanel(EffectRef effectRef, ControlPanel* panel);
// Detaches `panel` if it is the one attached to `effectRef`.
void DetachPanel(EffectRef effectRef, const ControlPanel* panel);

}  // namespace tintora::host
