/*
 * Reads edits written as text and plays them on an effect instance as a user would. ParseEditSteps
 * splits lines into steps, CheckEditStep judges a step without editing anything, and ApplyEditStep
 * checks again before it acts. Parameter steps go through Edit to EditParam, while a drag goes
 * through ApplyDrag to the control host as mouse events. Step errors travel as text, and an empty
 * text means success.
 */
#include "runtime/drawing/panel_steps.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "runtime/core/instance_range_value.h"
#include "runtime/core/param_table.h"
#include "runtime/drawing/panel_edits.h"
#include "runtime/drawing/panel_format.h"

namespace tintora::host {

namespace {

// Indexed from 0 while the channel popup counts from 1, so channel c has the name ChannelNames[c -
// 1].
constexpr const auto& ChannelNames = PresetChannelNames;
// The first four keys of a range are its endpoints.
constexpr const auto& EndpointNames = PresetRangeKeys;

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The number must fill the whole text, so "30x" fails. strtod also takes "inf" and "nan", which
// NumericValue has to deal with, and *number may be written even when the result is false.
bool ParseNumber(const std::string& text, double* number) {
  if (text.empty()) return false;
  char* end = nullptr;
  *number = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

// The bound of one million does two jobs: it turns away input that strtoll clamps on overflow, and
// it keeps the sum of bar offset and amount in ApplyDrag well inside 32 bits. *number is written
// only on success.
bool ParseWhole(const std::string& text, int32_t* number) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (end != text.c_str() + text.size() || value < -1000000 || value > 1000000) return false;
  *number = int32_t(value);
  return true;
}

// An edit can fail in either of its two commands. The update's outcome is quoted if it carries an
// error, otherwise the change's, so that the message shown belongs to the command that failed.
std::string EditError(const std::string& what, const EditOutcome& outcome) {
  const Outcome& failed = outcome.update.error != 0 ? outcome.update : outcome.changed;
  std::string text = what + ": the plug-in answered error " + std::to_string(outcome.error);
  if (failed.ShowsMessage()) text += " (" + failed.message + ")";
  return text;
}

std::string Edit(Instance& instance, ControlPanel& panel, const EditStep& step, int32_t index,
                 int32_t value) {
  EditOutcome outcome = EditParam(instance, panel, index, value);
  return outcome.error == 0 ? std::string() : EditError(step.option + " " + step.value, outcome);
}

// A step named after a parameter sets it: a number for a slider or an
// angle, on or off for a switch.
const EffectParam* ParamOfStep(const std::string& option) {
  // Parameters with other units yield null here, which keeps them out of the option list, the help
  // and the checks alike.
  const EffectParam* param = ParamOfName(option);
  if (param == nullptr) return nullptr;
  return InWholeUnits(param->unit) || param->unit == ParamUnit::Switch ? param : nullptr;
}

// The step's number as the control holds it, within the control's range.
std::string NumericValue(Instance& instance, const EditStep& step, int32_t index, int32_t* value) {
  double number = 0;
  if (!ParseNumber(step.value, &number) || std::isnan(number)) {
    return step.option + ": \"" + step.value + "\" is not a number";
  }
  // Infinity passes the test above but has no fixed-point form, so it ends in one of the "outside"
  // messages below. *value is written only when the result is empty.
  const std::optional<int32_t> fixed = FixedFromUser(number);
  const ParamValue& declared = instance.Params().Declaration(index);
  // The slider's limits are 16.16 like the converted number, so they are compared directly and
  // turned into decimals only for the message.
  if (declared.type == ParamTypeSlider &&
      (!fixed || *fixed < declared.u.slider.validMin || *fixed > declared.u.slider.validMax)) {
    return step.option + ": " + step.value + " is outside " +
           FixedToText(declared.u.slider.validMin) + ".." + FixedToText(declared.u.slider.validMax);
  }
  // An angle is held in 16.16 fixed point, whole degrees within 16 bits.
  if (!fixed) {
    // Shifting the 32-bit limits right by 16 leaves the whole degrees that fit: -32768..32767.
    return step.option + ": " + step.value + " is outside " +
           std::to_string(std::numeric_limits<int32_t>::min() >> 16) + ".." +
           std::to_string(std::numeric_limits<int32_t>::max() >> 16);
  }
  *value = *fixed;
  return {};
}

std::string ApplyDrag(Instance& instance, ControlPanel& panel, ControlHost& control,
                      const EditStep& step) {
  // ParseDragStep is run a second time for its value. The dereference holds because ApplyEditStep
  // returns early when CheckEditStep finds an error in the same text.
  const DragStep drag = *ParseDragStep(step.value).value;  // checked before
  // The range has to be selected before its values are read and its handle is pressed. Going
  // through Edit lets the plug-in hear of the new channel as it would from the popup, and a
  // failure there ends the drag.
  if (instance.Params().CurrentNumber(ParamChannelControl) != drag.channel) {
    std::string err = Edit(instance, panel, {"select", ChannelNames[drag.channel - 1]},
                           ParamChannelControl, drag.channel);
    if (!err.empty()) return err;
  }
  FlattenedRange flat{};
  if (int32_t err = ReadChannelRange(instance, &flat)) {
    return "drag " + step.value + ": reading the range failed with error " + std::to_string(err);
  }
  RangeEndpoints endpoints{};
  // Channel 1 is master, which has no endpoints, so reds (channel 2) is range 0 and magentas
  // (channel 7) is range 5.
  const int range = drag.channel - 2;
  for (int k = 0; k < 4; ++k)
    endpoints[size_t(k)] = ReadFlattenedField(flat, FlattenedRangeField(range, k));
  // A relative amount counts from where the handle is drawn now: an endpoint at hue 0 sits at
  // offset 128, so "+12px" aims at 140. With "@N" the amount is itself the target offset.
  const int32_t target =
      drag.relative ? HueToBarOffset(endpoints[size_t(drag.endpoint)]) + drag.amount : drag.amount;

  UiOutcome outcome = control.DragHandle(endpoints, drag.endpoint, target);
  const std::string what = "drag " + step.value;
  if (!outcome.sent) return what + ": the handle lies under another one";
  if (outcome.outcome.error != 0) {
    return what + ": the plug-in answered error " + std::to_string(outcome.outcome.error);
  }
  // An answer without error doesn't prove that the handle moved. The last event must be a drag
  // that also carries the lastDrag mark, otherwise the gesture did not run to its end.
  const UiEventRecord& last = control.LastEvent();
  if (last.kind != UiEventDrag || last.lastDrag == 0) {
    return what + ": the control did not take up the handle";
  }
  return {};
}

}  // namespace

// The list is built once, on the first call: "select", then the settable parameters in table
// order, then "drag". ParseEditSteps accepts exactly these names, so a parameter that ParamOfStep
// admits becomes a valid option without further changes here.
const std::vector<std::string>& EditStepOptions() {
  static const std::vector<std::string> options = [] {
    std::vector<std::string> names = {"select"};
    for (const EffectParam& param : EffectParams) {
      if (ParamOfStep(param.name) != nullptr) names.emplace_back(param.name);
    }
    names.emplace_back("drag");
    return names;
  }();
  return options;
}

std::string EditStepHelp(const std::string& option) {
  if (option == "select") return "pick a channel: master, reds ... magentas";
  if (option == "drag") return "drag a handle: <range>.<endpoint>=+Npx, -Npx or @N (bar offset)";
  const EffectParam* param = ParamOfStep(option);
  if (param == nullptr) return {};
  const std::string description = param->description;
  if (param->unit == ParamUnit::Switch) return description + ": on or off";
  return param->unit == ParamUnit::Degrees ? description + ", degrees" : description;
}

ParseResult<std::vector<EditStep>> ParseEditSteps(const std::string& text,
                                                  const std::string& sourceName) {
  ParseResult<std::vector<EditStep>> result;
  std::vector<EditStep> steps;
  std::istringstream lines(text);
  std::string line;
  // Skipped lines are counted too, so that the number in an error matches the line in the source
  // text.
  for (int number = 1; std::getline(lines, line); ++number) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("--", 0) == 0) line = line.substr(2);
    // Only the first separator splits. "hue=30" gives "hue" and "30", while "drag
    // reds.rangeStart=+12px" splits at the blank and keeps the "=" inside the value for
    // ParseDragStep.
    const size_t split = line.find_first_of(" \t=");
    EditStep step;
    step.option = line.substr(0, split);
    step.value = split == std::string::npos ? std::string() : Trim(line.substr(split + 1));
    bool known = false;
    for (const std::string& option : EditStepOptions()) known = known || option == step.option;
    // The first bad line ends the parse, and result.value stays unset: the steps before it are not
    // handed out.
    if (!known || step.value.empty()) {
      result.error = sourceName + ":" + std::to_string(number) + ": expected an option and its " +
                     "value, got \"" + line + "\"";
      return result;
    }
    steps.push_back(step);
  }
  result.value = std::move(steps);
  return result;
}

int32_t ChannelOfName(const std::string& name) {
  for (int32_t c = 0; c < ChannelChoices; ++c) {
    if (name == ChannelNames[c]) return c + 1;
  }
  return 0;
}

ParseResult<DragStep> ParseDragStep(const std::string& value) {
  ParseResult<DragStep> result;
  const std::string usage =
      "drag: expected <range>.<endpoint>=+Npx, -Npx or @N, got \"" + value + "\"";
  const size_t dot = value.find('.');
  const size_t equals = value.find('=');
  // The dot must come before the equals sign, or the length taken for the endpoint name below
  // would wrap around.
  if (dot == std::string::npos || equals == std::string::npos || equals < dot) {
    result.error = usage;
    return result;
  }
  DragStep drag;
  drag.channel = ChannelOfName(value.substr(0, dot));
  // Rejects both 0, an unknown name, and 1, master, which has no handles to drag.
  if (drag.channel < 2) {
    result.error = "drag: \"" + value.substr(0, dot) + "\" is not a colour range";
    return result;
  }
  const std::string endpoint = value.substr(dot + 1, equals - dot - 1);
  drag.endpoint = -1;
  for (int k = 0; k < 4; ++k) {
    if (endpoint == EndpointNames[k]) drag.endpoint = k;
  }
  if (drag.endpoint < 0) {
    result.error = "drag: \"" + endpoint + "\" is not an endpoint (falloffStart, rangeStart, " +
                   "rangeEnd, falloffEnd)";
    return result;
  }
  // "@" needs at least one character after it. The relative form needs four: a sign, a digit and
  // "px", as in "+5px". The sign stays in the text given to ParseWhole, so "-12px" becomes -12.
  std::string where = value.substr(equals + 1);
  bool ok = false;
  if (where.size() > 1 && where[0] == '@') {
    ok = ParseWhole(where.substr(1), &drag.amount);
  } else if (where.size() > 3 && (where[0] == '+' || where[0] == '-') &&
             where.compare(where.size() - 2, 2, "px") == 0) {
    drag.relative = true;
    ok = ParseWhole(where.substr(0, where.size() - 2), &drag.amount);
  }
  if (!ok) {
    result.error = usage;
    return result;
  }
  result.value = drag;
  return result;
}

std::string CheckEditStep(Instance& instance, const EditStep& step) {
  if (step.option == "select") {
    if (ChannelOfName(step.value) != 0) return {};
    return "select: \"" + step.value + "\" is not master, reds ... magentas";
  }
  if (step.option == "drag") return ParseDragStep(step.value).error;
  if (const EffectParam* param = ParamOfStep(step.option)) {
    if (param->unit == ParamUnit::Switch) {
      if (step.value == "on" || step.value == "off") return {};
      return step.option + ": expected on or off";
    }
    int32_t value = 0;
    return NumericValue(instance, step, param->index, &value);
  }
  return "unknown step \"" + step.option + "\"";
}

std::string ApplyEditStep(Instance& instance, ControlPanel& panel, ControlHost& control,
                          const EditStep& step) {
  // Checking here as well lets the code below dereference ParamOfStep's result and ignore the text
  // NumericValue returns.
  if (std::string error = CheckEditStep(instance, step); !error.empty()) return error;
  if (step.option == "select") {
    return Edit(instance, panel, step, ParamChannelControl, ChannelOfName(step.value));
  }
  if (step.option == "drag") return ApplyDrag(instance, panel, control, step);
  const EffectParam& param = *ParamOfStep(step.option);
  int32_t value = step.value == "on" ? 1 : 0;
  if (param.unit != ParamUnit::Switch) NumericValue(instance, step, param.index, &value);
  return Edit(instance, panel, step, param.index, value);
}

}  // namespace tintora::host
