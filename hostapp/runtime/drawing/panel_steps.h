// Edits written as steps, one option and its value each, as the program
// takes them from its command line or from a file: "select reds",
// "hue 30", "colorize on", "drag reds.rangeStart=+12px" ...
#pragma once

#include <string>
#include <vector>

#include "runtime/core/instance.h"
#include "runtime/drawing/control_host.h"
#include "runtime/drawing/panel.h"
#include "runtime/settings/preset_format.h"

namespace tintora::host {

struct EditStep {
  std::string option;  // without leading dashes
  std::string value;
};

// The options a step may name, in the order help lists them, and what each
// does.
const std::vector<std::string>& EditStepOptions();
std::string EditStepHelp(const std::string& option);

// Steps from a text, one per line: an option (leading "--" allowed) and its
// value, separated by blanks or "="; blank lines and lines starting with "#"
// are skipped. Errors name `sourceName` and the line.
ParseResult<std::vector<EditStep>> ParseEditSteps(const std::string& text,
                                                  const std::string& sourceName);

// Channel popup value of "master", "reds" ... "magentas"; 0 for other names.
int32_t ChannelOfName(const std::string& name);

// A drag step's value: "<range>.<endpoint>=+Npx" / "-Npx" (from the
// handle's current place) or "@N" (to bar offset N).
struct DragStep {
  int32_t channel = 0;  // 2 reds .. 7 magentas
  int endpoint = 0;     // EndpointIndex
  bool relative = false;
  int32_t amount = 0;
};
ParseResult<DragStep> ParseDragStep(const std::string& value);

// What is wrong with a step's option or value (a channel name, a number
// within its control's declared range, a drag's form), before anything is
// edited; an empty text when the step can be run.
std::string CheckEditStep(Instance& instance, const EditStep& step);

// Runs one step as the user's edit through the plug-in. A drag first selects
// its range in the popup when another channel is selected, then presses on
// the handle where it is drawn, drags and releases. An empty text on
// success, else what went wrong.
std::string ApplyEditStep(Instance& instance, ControlPanel& panel, ControlHost& control,
                          const EditStep& step);

}  // namespace tintora::host
