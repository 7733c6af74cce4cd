// The effect-controls panel of one effect instance: what the host shows for
// every parameter (name, value, greying). It starts from the declarations and
// follows the plug-in's RefreshParamUi calls and the user's edits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/effect_interface.h"
#include "runtime/core/instance.h"

namespace tintora::host {

struct PanelEntry {
  int32_t type = ParamTypeLayer;  // as declared
  std::string name;
  std::string label;  // a checkbox's text beside the box
  std::string items;  // a popup's "|"-separated choices
  int32_t value = 0;  // popup 1.., checkbox 0/1, angle and slider 16.16
  uint16_t uiFlags = 0;
  int32_t paramFlags = 0;

  bool Greyed() const { return (uiFlags & UiDisabled) != 0; }
};

// One RefreshParamUi call as the host received it.
struct RefreshCall {
  int32_t index = 0;
  ParamValue record{};
};

// The value a record carries for a parameter of `type`; 0 for types without
// one (layer, custom data).
int32_t ShownValueOf(int32_t type, const ParamValue& record);
// Writes `value` into the record's value field for `type`.
void SetShownValue(int32_t type, int32_t value, ParamValue& record);

class ControlPanel {
 public:
  // Takes the instance's declarations (ParamsSetup must have run) and current
  // values, and answers RefreshParamUi for it while it lives.
  explicit ControlPanel(Instance& instance);
  ~ControlPanel();
  ControlPanel(const ControlPanel&) = delete;
  ControlPanel& operator=(const ControlPanel&) = delete;

  // Parameters including the input layer at index 0.
  int32_t Count() const { return int32_t(entries_.size()); }
  const PanelEntry& Entry(int32_t index) const { return entries_.at(size_t(index)); }

  // The current values of the instance again, after they changed behind the
  // panel's back (settings loaded). Names and greying stay.
  void ReloadValues();
  // A user edit: the control now shows `value`.
  void ShowValue(int32_t index, int32_t value);

  // RefreshParamUi: the control shows the record's name, value and uiFlags,
  // and the parameter's current value takes them over.
  // ErrParameter for an index the panel does not have (nothing recorded).
  int32_t Refresh(int32_t index, const ParamValue& record);

  const std::vector<RefreshCall>& Calls() const { return calls_; }
  std::vector<int32_t> CalledIndices() const;
  void ClearCalls() { calls_.clear(); }

 private:
  Instance& instance_;
  std::vector<PanelEntry> entries_;
  std::vector<RefreshCall> calls_;
};

}  // namespace tintora::host
