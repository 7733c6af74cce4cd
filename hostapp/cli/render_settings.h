// Settings given on the command line: "--set FIELD=VALUE" and
// "--colorize HUE,SAT,LIGHT", checked against the controls' ranges before
// anything changes.
#pragma once

#include <string>
#include <vector>

#include "runtime/core/instance.h"

namespace tintora::cli {

// FIELD is a preset key ("master.hue", "reds.saturation",
// "greens.rangeStart", "colorize.enabled", ...) or "channel", whose value is
// 1..7 or a name ("master", "reds" ... "magentas"). Values are whole numbers.
// Returns an empty text on success, else what is wrong.
std::string ApplySetOption(host::Instance& instance, const std::string& assignment);

// Turns Colorize on with the given hue, saturation and lightness.
std::string ApplyColorizeOption(host::Instance& instance, const std::string& values);

// --colorize when given, then every --set in order: what a command does after
// the session has opened its preset.
std::string ApplySettingOptions(host::Instance& instance, const std::string& colorize,
                                const std::vector<std::string>& sets);

}  // namespace tintora::cli
