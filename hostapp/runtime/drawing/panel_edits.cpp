/*
 * Carries a user's edit of one control through the host. The value goes into the parameter store,
 * then the panel, then to the plug-in if the parameter reports changes. A refresh comes last, so
 * it picks up whatever the plug-in altered in reply.
 */
#include "runtime/drawing/panel_edits.h"

#include <cmath>
#include <limits>

#include "runtime/drawing/panel_commands.h"

namespace tintora::host {

// Converts to 16.16: 1.5 becomes 98304, while 32768 would need 2147483648 and gives no value.
std::optional<int32_t> FixedFromUser(double number) {
  if (!std::isfinite(number)) return std::nullopt;
  const double fixed = std::round(number * 65536.0);
  // Tested before the cast, which is undefined for a double outside the integer's range.
  if (fixed < double(std::numeric_limits<int32_t>::min()) ||
      fixed > double(std::numeric_limits<int32_t>::max())) {
    return std::nullopt;
  }
  return int32_t(fixed);
}

EditOutcome EditParam(Instance& instance, ControlPanel& panel, int32_t index, int32_t value) {
  EditOutcome result;
  ParamStore& store = instance.Params();
  // Index 0 is the input layer, which has no value to edit.
  if (index < 1 || !store.Has(index)) {
    result.error = ErrParameter;
    return result;
  }
  ParamValue& current = store.Value(index);
  if (!store.Animated(index)) {
    SetShownValue(current.type, value, current);
  } else if (instance.TimeScale() > 0) {
    store.EditNumberAt(index, instance.Time(), instance.TimeScale(), value);
  } else {
    result.error = ErrParameter;
    return result;
  }
  panel.ShowValue(index, value);

  if ((store.Declaration(index).paramFlags & ParamFlagReportChanges) != 0) {
    UserChangedParamExtra extra{index};
    result.changed = SendParamCommand(instance, CmdUserChangedParam, nullptr, &extra);
    result.changeSent = true;
    if (result.changed.error != 0) {
      result.error = result.changed.error;
      return result;
    }
  }
  result.update = RefreshPanel(instance, panel);
  result.error = result.update.error;
  return result;
}

Outcome RefreshPanel(Instance& instance, ControlPanel& panel) {
  panel.ReloadValues();
  return SendParamCommand(instance, CmdUpdateParamsUi, nullptr, nullptr);
}

}  // namespace tintora::host
