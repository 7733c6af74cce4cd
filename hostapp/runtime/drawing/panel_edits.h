// A user's edits on the panel, sent to the plug-in as a host does: the value
// is stored and shown, the plug-in hears of it (UserChangedParam, for
// parameters that ask) and then brings the panel up to date (UpdateParamsUi).
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/core/instance.h"
#include "runtime/drawing/panel.h"

namespace tintora::host {

struct EditOutcome {
  // The first non-zero error of the two commands, else 0.
  int32_t error = 0;
  Outcome changed;  // UserChangedParam; not sent for parameters without 0x40
  Outcome update;   // UpdateParamsUi; not sent after a failed change
  bool changeSent = false;
};

// A user's number (degrees, slider units) as 16.16, rounded to the nearest
// step; nothing for a number that is not finite or does not fit.
std::optional<int32_t> FixedFromUser(double number);

// The user sets parameter `index` (1..) to `value` (popup choice, checkbox
// 0/1, angle or slider 16.16). The host keeps it as the current value, or as
// the key at the instance's time when the parameter is animated; so does
// the "Channel Range" value the plug-in changes in turn.
EditOutcome EditParam(Instance& instance, ControlPanel& panel, int32_t index, int32_t value);

// The panel shows the current values again, then UpdateParamsUi, as the
// host sends it after loading settings.
Outcome RefreshPanel(Instance& instance, ControlPanel& panel);

}  // namespace tintora::host
