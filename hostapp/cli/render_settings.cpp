/*
 * Applies --set and --colorize to an instance's settings. Both options parse their text into whole
 * numbers and pass them through SetChecked, which holds each to its range before storing it. Every
 * fault comes back as a message opening with the option as typed, and an empty string means
 * success. Values are stored one by one, so those set before a fault stay in the instance.
 */
#include "render_settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <string_view>

#include "runtime/core/flattened_range_fields.h"
#include "runtime/core/param_table.h"
#include "runtime/settings/preset_format.h"
#include "runtime/settings/settings_io.h"

namespace tintora::cli {
namespace {

// The order matters: a name's place plus one is the number stored for the channel.
constexpr std::array<std::string_view, 7> ChannelNames = {"master", "reds",  "yellows", "greens",
                                                          "cyans",  "blues", "magentas"};

// from_chars takes no leading plus, so one is removed first. The number must fill the text: "12.5"
// stops at the point and fails, yet leaves 12 in the value, so callers may use it only after true.
bool ParseWhole(std::string_view text, int32_t* value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, *value);
  return error == std::errc{} && stop == end && !text.empty();
}

// The range a command-line value of `key` must lie in: the parameter
// table's. Hue shifts act around the circle (370 as 10) and are held only to
// what an angle control stores. Keys the lookup does not know are left to the
// settings layer, which names them.
host::WholeLimits AllowedFor(std::string_view key) {
  // The parameter table is asked first; a key it lacks is then sought among the flattened range
  // fields.
  if (const host::EffectParam* param = host::ParamOfPresetKey(key)) {
    return host::WholeLimitsOf(*param);
  }
  const int field = host::PresetFieldIndex(key);
  if (field < 0) return {INT32_MIN, INT32_MAX};
  return host::FlattenedFieldLimits(field);
}

// Gives 1 for "master" up to 7 for "magentas", matched exactly, and 0 for any other text.
int32_t ChannelNumber(std::string_view text) {
  for (size_t i = 0; i < ChannelNames.size(); ++i) {
    if (text == ChannelNames[i]) return static_cast<int32_t>(i + 1);
  }
  return 0;
}

std::string SetChecked(host::Instance& instance, std::string_view key, int32_t value,
                       const std::string& shown) {
  const host::WholeLimits allowed = AllowedFor(key);
  // Checked before SetField, so a value out of range leaves the field untouched.
  if (!allowed.Holds(value)) {
    return shown + ": " + std::string(key) + " must be between " + std::to_string(allowed.min) +
           " and " + std::to_string(allowed.max);
  }
  if (std::string error = host::SetField(instance, key, value); !error.empty()) {
    return shown + ": " + error;
  }
  return "";
}

// Every key --set takes, grouped: "channel, master.hue|saturation|lightness,
// reds|yellows|...|magentas.falloffStart|...|lightness, colorize.enabled|...".
std::string FieldList() {
  auto joined = [](auto begin, auto end) {
    std::string text;
    for (auto it = begin; it != end; ++it) text += (text.empty() ? "" : "|") + std::string(*it);
    return text;
  };
  std::string colorize;
  for (const host::EffectParam& param : host::EffectParams) {
    // A parameter may have no preset key, and a string_view must not be built from null.
    const std::string_view key = param.presetKey == nullptr ? "" : param.presetKey;
    if (key.substr(0, 9) == "colorize.")
      colorize += (colorize.empty() ? "" : "|") + std::string(key.substr(9));
  }
  // The master has a range's amounts, not its endpoints.
  const auto amounts = std::end(host::PresetRangeKeys) - FlattenedMasterFields;
  // Built from the tables the lookups use, so the message follows them. The first channel name is
  // the master and gets the amounts alone; the others share the full list of range keys.
  return "channel, " + std::string(host::PresetChannelNames[0]) + "." +
         joined(amounts, std::end(host::PresetRangeKeys)) + ", " +
         joined(std::begin(host::PresetChannelNames) + 1, std::end(host::PresetChannelNames)) +
         "." + joined(std::begin(host::PresetRangeKeys), std::end(host::PresetRangeKeys)) +
         ", colorize." + colorize;
}

}  // namespace

std::string ApplySetOption(host::Instance& instance, const std::string& assignment) {
  const std::string shown = "--set " + assignment;
  // The first equals sign splits the text: "master.hue=10" gives the key "master.hue" and the
  // value "10".
  const size_t equals = assignment.find('=');
  if (equals == std::string::npos) return shown + ": expected FIELD=VALUE";
  const std::string_view key = std::string_view(assignment).substr(0, equals);
  const std::string_view text = std::string_view(assignment).substr(equals + 1);
  // The key is judged before its value, so a misspelt field gets the list of fields rather than a
  // complaint about the number.
  if (host::ParamOfPresetKey(key) == nullptr && host::PresetFieldIndex(key) < 0) {
    return shown + ": unknown field " + std::string(key) + "; the fields are " + FieldList();
  }
  int32_t value = 0;
  // A channel may be given by name or number: "channel=reds" and "channel=2" both store 2. An
  // unknown name falls through and fails as not a whole number.
  if (key == "channel" && ChannelNumber(text) != 0) {
    value = ChannelNumber(text);
  } else if (!ParseWhole(text, &value)) {
    return shown + ": " + std::string(text.empty() ? "an empty value" : text) +
           " is not a whole number";
  }
  return SetChecked(instance, key, value, shown);
}

std::string ApplyColorizeOption(host::Instance& instance, const std::string& values) {
  const std::string shown = "--colorize " + values;
  std::array<int32_t, 3> numbers{};
  std::string_view rest = values;
  for (size_t i = 0; i < numbers.size(); ++i) {
    // The first two numbers must end at a comma, while the last takes all that remains. So "1,2"
    // fails for want of a comma, and "1,2,3,4" fails because "3,4" is no number.
    const size_t comma = i + 1 < numbers.size() ? rest.find(',') : rest.size();
    if (comma == std::string_view::npos || !ParseWhole(rest.substr(0, comma), &numbers[i])) {
      return shown + ": expected three whole numbers HUE,SATURATION,LIGHTNESS";
    }
    // After the last number the comma position is the end of the text, and one more would step
    // past it, hence the min.
    rest.remove_prefix(std::min(rest.size(), comma + 1));
  }
  constexpr std::array<std::string_view, 3> keys = {"colorize.hue", "colorize.saturation",
                                                    "colorize.lightness"};
  // Reached only when all three numbers have parsed, so a malformed text changes nothing.
  for (size_t i = 0; i < keys.size(); ++i) {
    if (std::string error = SetChecked(instance, keys[i], numbers[i], shown); !error.empty()) {
      return error;
    }
  }
  // Colorize is switched on last, once all three amounts have been accepted.
  return SetChecked(instance, "colorize.enabled", 1, shown);
}

std::string ApplySettingOptions(host::Instance& instance, const std::string& colorize,
                                const std::vector<std::string>& sets) {
  // Goes before the --set list, so that "--set colorize.hue=20" can adjust what --colorize chose.
  // The list runs in the order given, and for a repeated field the last value stands.
  if (!colorize.empty()) {
    if (std::string error = ApplyColorizeOption(instance, colorize); !error.empty()) return error;
  }
  for (const std::string& assignment : sets) {
    if (std::string error = ApplySetOption(instance, assignment); !error.empty()) return error;
  }
  return "";
}

}  // namespace tintora::cli
