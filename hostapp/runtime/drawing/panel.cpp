#include "runtime/drawing/panel.h"

#include <cstring>

#include "runtime/drawing/param_ui_suite.h"

namespace tintora::host {

namespace {

// A name field need not be terminated: read at most its capacity.
std::string NameOf(const ParamValue& record) {
  return std::string(record.name, strnlen(record.name, ParamNameCapacity));
}

PanelEntry EntryOf(const ParamValue& declaration, int32_t value) {
  PanelEntry entry;
  entry.type = declaration.type;
  entry.name = NameOf(declaration);
  entry.uiFlags = declaration.uiFlags;
  entry.paramFlags = declaration.paramFlags;
  entry.value = value;
  if (entry.type == ParamTypePopup && declaration.u.popup.items != nullptr) {
    entry.items = declaration.u.popup.items;
  }
  if (entry.type == ParamTypeCheckbox && declaration.u.checkbox.label != nullptr) {
    entry.label = declaration.u.checkbox.label;
  }
  return entry;
}

}  // namespace

int32_t ShownValueOf(int32_t type, const ParamValue& record) {
  switch (type) {
    case ParamTypePopup:
      return record.u.popup.value;
    case ParamTypeCheckbox:
      return record.u.checkbox.value;
    case ParamTypeAngle:
      return record.u.angle.value;
    case ParamTypeSlider:
      return record.u.slider.value;
    default:
      return 0;
  }
}

void SetShownValue(int32_t type, int32_t value, ParamValue& record) {
  switch (type) {
    case ParamTypePopup:
      record.u.popup.value = value;
      break;
    case ParamTypeCheckbox:
      record.u.checkbox.value = value;
      break;
    case ParamTypeAngle:
      record.u.angle.value = value;
      break;
    case ParamTypeSlider:
      record.u.slider.value = value;
      break;
    default:
      break;
  }
}

ControlPanel::ControlPanel(Instance& instance) : instance_(instance) {
  ParamStore& store = instance.Params();
  for (int32_t i = 0; i < store.Count(); ++i) {
    // An animated value shows as it is at the instance's time.
    entries_.push_back(EntryOf(store.Declaration(i), store.CurrentNumber(i)));
  }
  AttachPanel(&instance_, this);
}

ControlPanel::~ControlPanel() {
  DetachPanel(&instance_, this);
}

void ControlPanel::ReloadValues() {
  ParamStore& store = instance_.Params();
  for (int32_t i = 0; i < Count() && i < store.Count(); ++i) {
    entries_[size_t(i)].value = store.CurrentNumber(i);
  }
}

void ControlPanel::ShowValue(int32_t index, int32_t value) {
  if (index >= 0 && index < Count()) entries_[size_t(index)].value = value;
}

int32_t ControlPanel::Refresh(int32_t index, const ParamValue& record) {
  if (index < 0 || index >= Count()) return ErrParameter;
  calls_.push_back({index, record});
  PanelEntry& entry = entries_[size_t(index)];
  entry.name = NameOf(record);
  entry.value = ShownValueOf(entry.type, record);
  entry.uiFlags = record.uiFlags;
  // The parameter keeps what it shows: the records of later commands carry
  // the new name and greying, so a refresh of one control by the plug-in
  // does not undo another's.
  ParamStore& store = instance_.Params();
  if (store.Has(index)) {
    ParamValue& current = store.Value(index);
    std::memcpy(current.name, record.name, ParamNameCapacity);
    current.name[ParamNameCapacity - 1] = '\0';
    current.uiFlags = record.uiFlags;
    // An animated value is its keys: what the plug-in shows at this moment
    // changes none of them.
    if (!store.Animated(index)) SetShownValue(entry.type, entry.value, current);
  }
  return 0;
}

std::vector<int32_t> ControlPanel::CalledIndices() const {
  std::vector<int32_t> indices;
  for (const RefreshCall& call : calls_) indices.push_back(call.index);
  return indices;
}

}  // namespace tintora::host
