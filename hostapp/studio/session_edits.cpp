// The session's edits: values, endpoints and resets, each one step that
// undo and redo take back and again.

#include "studio/studio_session.h"

#include <cmath>

#include "runtime/core/param_table.h"
#include "runtime/drawing/panel_edits.h"
#include "runtime/drawing/panel_format.h"
#include "runtime/settings/settings_file.h"
#include "runtime/settings/settings_io.h"
#include "studio/session_failures.h"
#include "studio/session_ranges.h"

namespace tintora::studio {

// Parameters are edited from index 1, so 0 is refused like an index past the end. The title is
// filled in before the greyed-out check, because that refusal and the caller's later messages both
// use it; for an index out of range it stays untouched.
Failure StudioSession::EditableLocked(int32_t index, std::string* title) {
  if (index < 1 || index >= panel_.Count()) {
    return Refused("there is no parameter " + std::to_string(index));
  }
  const host::PanelEntry& entry = panel_.Entry(index);
  *title = "\"" + host::PanelTitle(entry) + "\"";
  if (entry.Greyed()) return Refused(*title + " is greyed out");
  return {};
}

// Turns the page's number into the integer the parameter stores, by its type, and hands it to
// EditLocked. Everything is checked before that call, so a refused number changes nothing and
// leaves no step.
Failure StudioSession::Edit(int32_t index, double number) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An edit in the middle of a drag would become part of the drag's step.
  if (control_.Dragging()) return Failure{409, "the control is being dragged"};
  std::string title;
  if (Failure refused = EditableLocked(index, &title); !refused.ok()) return refused;
  const host::PanelEntry& entry = panel_.Entry(index);
  // This comes before the conversions to int32_t, which are undefined for a NaN or an infinity.
  if (!std::isfinite(number)) return Refused("the value is not a number");
  const ParamValue& declared = instance_.Params().Declaration(index);
  int32_t value = 0;
  switch (entry.type) {
    case ParamTypePopup:
      // Choices count from 1, and a fraction is refused, not rounded: with three choices 2 passes,
      // while 0, 2.5 and 4 do not.
      if (number != std::floor(number) || number < 1 || number > declared.u.popup.numChoices) {
        return Refused(title + " takes a choice from 1 to " +
                       std::to_string(declared.u.popup.numChoices));
      }
      value = int32_t(number);
      break;
    case ParamTypeCheckbox:
      if (number != 0 && number != 1) return Refused(title + " takes 0 or 1");
      value = int32_t(number);
      break;
    case ParamTypeAngle:
    case ParamTypeSlider: {
      const std::optional<int32_t> fixed = host::FixedFromUser(number);
      if (!fixed) return Refused("the value is out of range");
      // The declared limits are fixed-point numbers, so they are compared with the converted value
      // and turned back into text for the message. An angle has no limits here beyond what the
      // conversion accepts.
      if (entry.type == ParamTypeSlider &&
          (*fixed < declared.u.slider.validMin || *fixed > declared.u.slider.validMax)) {
        return Refused(title + " takes values from " +
                       host::FixedToText(declared.u.slider.validMin) + " to " +
                       host::FixedToText(declared.u.slider.validMax));
      }
      value = *fixed;
      break;
    }
    default:
      return Refused(title + " is not edited by a value");
  }
  return EditLocked(index, value, title);
}

// The one way Edit and ResetParam change a value; the caller holds mutex_ and has checked the
// index and the value. The generation moves on and the step is kept before the error is looked at,
// so a change made by an edit that then failed can still be undone.
Failure StudioSession::EditLocked(int32_t index, int32_t value, const std::string& title) {
  host::InstanceSettings before;
  if (Failure failure = CaptureLocked(&before); !failure.ok()) return failure;
  const host::EditOutcome outcome = host::EditParam(instance_, panel_, index, value);
  ++generation_;
  KeepStepLocked(before);
  if (outcome.error != 0) {
    // The failure told is that of the change call when it was sent and went wrong, else that of
    // the update.
    return PluginFailed("editing " + title, outcome.changeSent && outcome.changed.error != 0
                                                ? outcome.changed
                                                : outcome.update);
  }
  return {};
}

Failure StudioSession::CaptureLocked(host::InstanceSettings* out) {
  const std::string failed = host::CaptureSettings(instance_, out);
  if (!failed.empty()) return Failure{500, "reading the settings failed: " + failed};
  return {};
}

// Called after a change, with the settings captured before it; the settings after it are read
// here. If that reading fails no step is recorded, and the caller is not told.
void StudioSession::KeepStepLocked(const host::InstanceSettings& before) {
  host::InstanceSettings after;
  if (!CaptureLocked(&after).ok()) return;
  history_.Record(before, after);
}

// Puts a whole set of settings on the instance without recording a step: undo and redo must not
// add one, and the resets call KeepStepLocked themselves. The panel is reloaded and the generation
// raised even on failure, so that the page does not go on showing values from before the attempt.
Failure StudioSession::ApplyLocked(const host::InstanceSettings& settings,
                                   const std::string& what) {
  const std::string failed = host::ApplySettings(instance_, settings, what);
  panel_.ReloadValues();
  ++generation_;
  if (!failed.empty()) return Failure{500, failed};
  return {};
}

Failure StudioSession::Undo() {
  return TakeStep(true);
}

Failure StudioSession::Redo() {
  return TakeStep(false);
}

Failure StudioSession::TakeStep(bool back) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (control_.Dragging()) return Failure{409, "the control is being dragged"};
  // A range moved along and never let go (a page closed mid-drag) is a
  // step of its own by now.
  if (beforeRangeMove_) {
    // This must come before history_ is asked for its target, or the move would be missing from
    // the steps.
    KeepStepLocked(*beforeRangeMove_);
    beforeRangeMove_.reset();
  }
  host::InstanceSettings current;
  if (Failure failure = CaptureLocked(&current); !failure.ok()) return failure;
  std::optional<host::InstanceSettings> target =
      back ? history_.Undo(current) : history_.Redo(current);
  if (!target) return Failure{409, back ? "there is nothing to undo" : "there is nothing to redo"};
  return ApplyLocked(*target, back ? "undo" : "redo");
}

// Sends the declared default down the same path as an edit, so a reset is one undoable step too,
// and a greyed-out parameter is refused.
Failure StudioSession::ResetParam(int32_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (control_.Dragging()) return Failure{409, "the control is being dragged"};
  std::string title;
  if (Failure refused = EditableLocked(index, &title); !refused.ok()) return refused;
  const host::PanelEntry& entry = panel_.Entry(index);
  const ParamUnion& declared = instance_.Params().Declaration(index).u;
  switch (entry.type) {
    case ParamTypePopup:
      return EditLocked(index, declared.popup.defaultChoice, title);
    case ParamTypeCheckbox:
      return EditLocked(index, declared.checkbox.defaultValue, title);
    case ParamTypeAngle:
      return EditLocked(index, declared.angle.defaultValue, title);
    case ParamTypeSlider:
      return EditLocked(index, declared.slider.defaultValue, title);
    default:
      return Refused(title + " has no single default; reset its colour range instead");
  }
}

Failure StudioSession::ResetRange(const std::string& range) {
  const int found = RangeNumber(range);
  if (found < 0) return Refused("\"" + range + "\" is not a colour range");
  std::lock_guard<std::mutex> lock(mutex_);
  if (control_.Dragging()) return Failure{409, "the control is being dragged"};
  host::InstanceSettings settings;
  if (Failure failure = CaptureLocked(&settings); !failure.ok()) return failure;
  // A copy is kept because the settings themselves are rewritten below, and the step needs them as
  // they were.
  const host::InstanceSettings before = settings;
  const host::FlattenedRange defaults = host::DefaultFlattenedRange();
  const auto resetIn = [&](host::FlattenedRange& flat) {
    // The same position is read from the defaults and written to the target, so the fields of the
    // other ranges keep their values.
    for (int field = 0; field < FlattenedFieldsPerRange; ++field) {
      const int at = host::FlattenedRangeField(found, field);
      host::WriteFlattenedField(flat, at, host::ReadFlattenedField(defaults, at));
    }
  };
  resetIn(settings.channelRange.value);
  // The keyframes are reset as well; otherwise an animated range would keep its old values at
  // those times.
  for (host::Keyframe<host::FlattenedRange>& key : settings.channelRange.keyframes)
    resetIn(key.value);
  Failure failure = ApplyLocked(settings, "resetting " + range);
  // Kept whether or not applying succeeded, and the failure is returned afterwards; ResetAll does
  // the same.
  KeepStepLocked(before);
  return failure;
}

Failure StudioSession::ResetAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (control_.Dragging()) return Failure{409, "the control is being dragged"};
  host::InstanceSettings before;
  if (Failure failure = CaptureLocked(&before); !failure.ok()) return failure;
  Failure failure = ApplyLocked(host::DefaultInstanceSettings(), "resetting everything");
  KeepStepLocked(before);
  return failure;
}

// The names and the degrees are checked before the lock is taken, as they need nothing of the
// session. The field is then set by a dotted name, the range followed by the endpoint, as in
// ".rangeStart" after the range's name.
Failure StudioSession::SetEndpoint(const std::string& range, const std::string& endpoint,
                                   int32_t degrees) {
  if (RangeNumber(range) < 0) return Refused("\"" + range + "\" is not a colour range");
  if (!IsEndpointName(endpoint)) {
    return Refused("\"" + endpoint +
                   "\" is not an endpoint: falloffStart, rangeStart, rangeEnd or falloffEnd");
  }
  if (!host::EndpointLimits.Holds(degrees)) {
    return Refused("an endpoint is a whole number of degrees from " +
                   std::to_string(host::EndpointLimits.min) + " to " +
                   std::to_string(host::EndpointLimits.max) + ", not " + std::to_string(degrees));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (control_.Dragging()) return Failure{409, "the control is being dragged"};
  host::InstanceSettings before;
  if (Failure failure = CaptureLocked(&before); !failure.ok()) return failure;
  const std::string failed = host::SetField(instance_, range + "." + endpoint, degrees);
  panel_.ReloadValues();
  ++generation_;
  // The step is kept before the failure is reported, as for the other edits.
  KeepStepLocked(before);
  if (!failed.empty()) return Failure{500, failed};
  return {};
}

}  // namespace tintora::studio
