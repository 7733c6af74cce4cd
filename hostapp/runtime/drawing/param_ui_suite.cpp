/*
 * Passes a plug-in's parameter refresh calls on to the control panel attached to its effect
 * reference. AttachPanel and DetachPanel maintain the map that RefreshParamUi searches, under one
 * mutex. The map does not own its panels, so a panel must be detached before it is destroyed.
 */
#include "runtime/drawing/param_ui_suite.h"

#include <map>
#include <mutex>

#include "runtime/drawing/panel.h"

namespace tintora::host {

namespace {

std::mutex panelsMutex;
std::map<EffectRef, ControlPanel*> panels;

int32_t RefreshParamUi(EffectRef effectRef, int32_t paramIndex, const ParamValue* param) {
  if (effectRef == nullptr || param == nullptr) return ErrNullArgument;
  // Held through Refresh as well, so DetachPanel waits for a running refresh. Refresh must not
  // attach or detach panels itself, since this mutex is not recursive.
  std::lock_guard<std::mutex> lock(panelsMutex);
  auto it = panels.find(effectRef);
  if (it == panels.end()) return ErrParameter;
  return it->second->Refresh(paramIndex, *param);
}

}  // namespace

const ParamUtilsSuite3* ParamUtilsSuite() {
  static const ParamUtilsSuite3 suite = {RefreshParamUi};
  return &suite;
}

void AttachPanel(EffectRef effectRef, ControlPanel* panel) {
  std::lock_guard<std::mutex> lock(panelsMutex);
  panels[effectRef] = panel;
}

void DetachPanel(EffectRef effectRef, const ControlPanel* panel) {
  std::lock_guard<std::mutex> lock(panelsMutex);
  auto it = panels.find(effectRef);
  if (it != panels.end() && it->second == panel) panels.erase(it);
}

}  // namespace tintora::host
