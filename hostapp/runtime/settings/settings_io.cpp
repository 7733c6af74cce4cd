/*
 * Carries parameter values between a running plug-in instance and settings or preset files.
 * Capturing fills a local record and hands it out only once it is complete; applying first checks
 * and converts everything, then changes the instance's ParamStore, and last asks the plug-in to
 * refresh its controls. Numbers are copied as they are, but the channel range is a handle that the
 * plug-in flattens to bytes and makes again from them, so the apply paths must keep track of who
 * holds each new handle. Functions that can fail return an error text, empty on success.
 */
#include "runtime/settings/settings_io.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "runtime/core/frame_time.h"
#include "runtime/core/instance_range_value.h"
#include "runtime/core/mix_blend.h"
#include "runtime/core/param_store.h"
#include "runtime/core/param_table.h"
#include "runtime/core/safe_write.h"
#include "runtime/settings/reader_messages.h"

namespace tintora::host {

namespace {

// Every parameter but the channel range, in index order.
std::vector<EffectParam> NumericParams() {
  std::vector<EffectParam> numeric;
  for (const EffectParam& param : EffectParams) {
    if (param.unit != ParamUnit::FlatValue) numeric.push_back(param);
  }
  return numeric;
}

std::string FindNumeric(ParamStore& params, int32_t identifier, int32_t* index) {
  *index = params.IndexOf(identifier);
  // The sign is tested first so that a negative index never reaches Declaration. `*index` is
  // written even when this fails, so callers must not use it after an error.
  if (*index < 0 || NumberField(params.Declaration(*index)) == nullptr) {
    return "the plug-in declared no number parameter " + std::to_string(identifier);
  }
  return {};
}

// Whether the declaration lets the parameter hold `value`. With `whole`,
// angles and sliders are shown in whole units.
std::string CheckAllowed(const ParamValue& declaration, int32_t value, const std::string& what,
                         bool whole) {
  int64_t min = INT32_MIN;
  int64_t max = INT32_MAX;
  bool fixed = false;
  switch (declaration.type) {
    case ParamTypePopup:
      min = 1;
      max = declaration.u.popup.numChoices;
      break;
    case ParamTypeCheckbox:
      min = 0;
      max = 1;
      break;
    case ParamTypeSlider:
      min = declaration.u.slider.validMin;
      max = declaration.u.slider.validMax;
      fixed = true;
      break;
    default:
      // Any other type takes every value; the limits set at the top are never compared for it.
      return {};
  }
  if (value >= min && value <= max) return {};
  // With `whole`, a slider of 0..100 percent given 150 compares 9830400 with 6553600 and reports
  // "150 is outside 0..100"; without it the raw numbers are shown. The division drops fractions,
  // so a limit of 0.5 would be shown as 0.
  const int64_t unit = fixed && whole ? FixedOne : 1;
  return what + ": " + std::to_string(value / unit) + " is outside " + std::to_string(min / unit) +
         ".." + std::to_string(max / unit);
}

// A whole number of degrees or percent as a 16.16 value.
std::string ToFixed(int32_t whole, const std::string& what, int32_t* fixed) {
  // The bounds keep the product within 32 bits: 32767 * 65536 is 2147418112, while 32768 * 65536
  // would be one more than an int32_t holds. The lower end, -32768, fits exactly.
  if (whole < INT16_MIN || whole > INT16_MAX) {
    return what + ": " + std::to_string(whole) + " is outside " + std::to_string(INT16_MIN) + ".." +
           std::to_string(INT16_MAX) + " (a 16.16 value)";
  }
  *fixed = whole * FixedOne;
  return {};
}

// A preset's value of `param` (whole units for degrees and percent) as the
// host holds it, checked against the declaration; errors name the preset key.
std::string ConvertPresetValue(ParamStore& params, const EffectParam& param, int32_t value,
                               int32_t* index, int32_t* number) {
  const std::string key = param.presetKey;
  const bool whole = InWholeUnits(param.unit);
  *number = value;
  std::string error = FindNumeric(params, param.identifier, index);
  // Conversion comes before the check because the declared slider limits are 16.16 values too: 50
  // percent has to be 3276800 when it is compared. After an error `*index` and `*number` may be
  // half set and are not to be used.
  if (error.empty() && whole) error = ToFixed(value, key, number);
  if (error.empty()) error = CheckAllowed(params.Declaration(*index), *number, key, whole);
  return error;
}

// Needed before values are read or set at the instance's current time, which is a count of
// 1/TimeScale() seconds. ApplySettings and ApplyPreset do not use that time and so do not ask.
std::string CheckTimeScale(Instance& instance) {
  if (instance.TimeScale() <= 0) {
    return "the instance's time scale " + std::to_string(instance.TimeScale()) + " is not above 0";
  }
  return {};
}

// A host refreshes the controls after it changes values behind the user's
// back. The plug-in refreshes them through the parameter-utilities suite: a
// host without it (ErrHostService) has no controls to refresh.
std::string UpdateUi(Instance& instance, const std::string& source) {
  const Outcome outcome = instance.Send(CmdUpdateParamsUi);
  if (outcome.error == 0 || outcome.error == ErrHostService) return {};
  // By now the values have changed. A caller must not take this error to mean that the instance is
  // as it was.
  return source + ": applied, but the plug-in's UpdateParamsUi failed (error " +
         std::to_string(outcome.error) + ")";
}

std::string Prefixed(const std::string& source, const std::string& error) {
  // An empty text means success, so it has to stay empty; with a prefix it would read as a
  // failure.
  return error.empty() ? error : source + ": " + error;
}

}  // namespace

std::string WriteTextFile(const std::string& path, const std::string& text) {
  return WriteFileSafely(path, std::string_view(text));
}

std::string CaptureSettings(Instance& instance, InstanceSettings* out) {
  ParamStore& params = instance.Params();
  InstanceSettings settings = DefaultInstanceSettings();
  // The scale of the stored keys, not the instance's own TimeScale(): the key times are copied
  // unchanged below and mean nothing without their unit.
  settings.timeScale = params.KeyTimeScale();
  for (const EffectParam& param : NumericParams()) {
    const int32_t identifier = param.identifier;
    int32_t index = -1;
    if (std::string error = FindNumeric(params, identifier, &index); !error.empty()) return error;
    // Not null here: the identifier comes from the table, and NumericParams has left out the
    // channel range, the one kind NumericParam turns down.
    SavedParam<int32_t>& saved = *NumericParam(settings, identifier);
    // FindNumeric looked for the number field in the declaration; this line relies on the current
    // value being of the same type.
    saved.value = *NumberField(params.Value(index));
    for (const ParamKey& key : params.Keys(index))
      saved.keyframes.push_back({key.time, key.number});
  }
  int32_t index = -1;
  if (std::string error = FindChannelRange(params, &index); !error.empty()) return error;
  SavedParam<FlattenedRange>& range = settings.channelRange;
  // The record gets the flattened bytes, not the handle, so it owns nothing of the instance and
  // can be kept or written after the instance changes.
  if (std::string error =
          FlattenChannelRange(instance, index, params.Value(index).u.arbitrary.value, &range.value);
      !error.empty()) {
    return error;
  }
  // Each key has a handle of its own, flattened in turn. An error midway drops the local record
  // and leaves `*out` untouched.
  for (const ParamKey& key : params.Keys(index)) {
    Keyframe<FlattenedRange> saved;
    saved.time = key.time;
    if (std::string error = FlattenChannelRange(instance, index, key.handle, &saved.value);
        !error.empty()) {
      return error;
    }
    range.keyframes.push_back(saved);
  }
  settings.mix = instance.Mix();
  *out = settings;
  return {};
}

// Applies the whole record or, if a check or a conversion fails, none of it. The first half may
// return early because it has not touched the store; once the time scale is set, the only error
// left is that of UpdateUi.
std::string ApplySettings(Instance& instance, const InstanceSettings& settings,
                          std::string_view source) {
  const std::string name(source);
  ParamStore& params = instance.Params();
  if (!IsMix(settings.mix)) return Prefixed(name, std::string("mix: ") + MixExpected);

  // Everything is checked and converted before the first value changes.
  struct Planned {
    int32_t index;
    // Points into `settings`, which the caller keeps alive for the whole call, so keyframes are
    // not copied twice.
    const SavedParam<int32_t>* saved;
  };
  std::vector<Planned> planned;
  for (const EffectParam& param : NumericParams()) {
    const int32_t identifier = param.identifier;
    int32_t index = -1;
    if (std::string error = FindNumeric(params, identifier, &index); !error.empty()) {
      return Prefixed(name, error);
    }
    const SavedParam<int32_t>* saved = NumericParam(settings, identifier);
    const ParamValue& declaration = params.Declaration(index);
    const std::string at = "parameters." + std::to_string(identifier);
    // Settings hold raw 16.16 numbers, so they are compared unconverted and shown raw, unlike
    // preset values.
    std::string error = CheckAllowed(declaration, saved->value, at + ".value", false);
    // The loop ends at the first error, so the message names the earliest keyframe that is out of
    // range.
    for (size_t k = 0; k < saved->keyframes.size() && error.empty(); ++k) {
      error = CheckAllowed(declaration, saved->keyframes[k].value,
                           at + ".keyframes[" + std::to_string(k) + "].value", false);
    }
    if (!error.empty()) return Prefixed(name, error);
    planned.push_back({index, saved});
  }
  int32_t rangeIndex = -1;
  if (std::string error = FindChannelRange(params, &rangeIndex); !error.empty()) {
    return Prefixed(name, error);
  }
  // Handles made so far, in a fixed order: made[0] for the value, made[k + 1] for keyframe k. The
  // store knows none of them yet.
  std::vector<HostHandle> made;
  auto unflatten = [&](const FlattenedRange& flat) {
    HostHandle handle = nullptr;
    std::string error = UnflattenChannelRange(instance, rangeIndex, flat, &handle);
    if (error.empty()) made.push_back(handle);
    return error;
  };
  std::string error = unflatten(settings.channelRange.value);
  for (size_t k = 0; k < settings.channelRange.keyframes.size() && error.empty(); ++k) {
    error = unflatten(settings.channelRange.keyframes[k].value);
  }
  if (!error.empty()) {
    // Nothing else holds these handles at this point, so they would leak if they were not disposed
    // of here.
    for (HostHandle handle : made) DisposeValue(instance.Arbitrary(), rangeIndex, handle);
    return Prefixed(name, error);
  }

  // The key times set below are counted in this scale.
  params.SetKeyTimeScale(settings.timeScale);
  for (const Planned& plan : planned) {
    *NumberField(params.Value(plan.index)) = plan.saved->value;
    std::vector<ParamKey> keys;
    for (const Keyframe<int32_t>& key : plan.saved->keyframes)
      keys.push_back({key.time, key.value});
    // Called with an empty list as well: a parameter that has no keyframes in the record must end
    // up with none, whatever it had before.
    params.SetKeys(plan.index, std::move(keys));
  }
  // The handles go to the store from here on, and this function no longer disposes of them.
  params.SetHandleValue(rangeIndex, made[0]);
  std::vector<ParamKey> keys;
  for (size_t k = 0; k < settings.channelRange.keyframes.size(); ++k) {
    // Two keyframes make three handles, so key 0 takes made[1] and key 1 takes made[2]. The 0
    // fills the number field, which has no meaning for a handle.
    keys.push_back({settings.channelRange.keyframes[k].time, 0, made[k + 1]});
  }
  params.SetKeys(rangeIndex, std::move(keys));
  instance.SetMix(settings.mix);
  return UpdateUi(instance, name);
}

std::string SaveSettings(Instance& instance, const std::string& path) {
  InstanceSettings settings;
  if (std::string error = CaptureSettings(instance, &settings); !error.empty()) {
    // Capture errors do not name the file, so the path is added here, and nothing is written.
    return Prefixed(path, error);
  }
  return WriteSettingsFile(path, settings);
}

std::string LoadSettings(Instance& instance, const std::string& path) {
  const ParseResult<InstanceSettings> read = ReadSettingsFile(path);
  // Returned without a prefix, since ParseSettings was given the path to name in its errors.
  if (!read.ok()) return read.error;
  return ApplySettings(instance, *read.value, path);
}

namespace {

// The parameters a preset animates besides the "Channel Range" value, in
// index order.
std::vector<EffectParam> PresetNumbers() {
  std::vector<EffectParam> animated;
  for (const EffectParam& param : EffectParams) {
    if (PresetAnimates(param)) animated.push_back(param);
  }
  return animated;
}

// The values at time / timeScale; angles and sliders in whole units.
std::string ValuesAt(Instance& instance, int32_t time, int32_t timeScale, PresetValues* out) {
  ParamStore& params = instance.Params();
  PresetValues values;
  for (const EffectParam& param : PresetNumbers()) {
    int32_t index = -1;
    if (std::string error = FindNumeric(params, param.identifier, &index); !error.empty()) {
      return error;
    }
    const int32_t number = params.NumberAt(index, time, timeScale);
    // The shift rounds down, not toward zero: 1.5 (98304) becomes 1 and -1.5 (-98304) becomes -2.
    // A preset therefore loses the fraction that a settings file would keep.
    values.Number(param.index) = InWholeUnits(param.unit) ? number >> 16 : number;
  }
  int32_t rangeIndex = -1;
  std::string error = FindChannelRange(params, &rangeIndex);
  if (error.empty())
    error = ChannelRangeAt(instance, rangeIndex, time, timeScale, &values.channelRange);
  if (!error.empty()) return error;
  *out = values;
  return {};
}

// Every moment at which one of the parameters a preset animates has a key,
// in order.
std::vector<int32_t> PresetKeyTimes(ParamStore& params) {
  std::vector<int32_t> times;
  auto add = [&](int32_t index) {
    // A parameter the plug-in did not declare adds no times here; ValuesAt is what reports it as
    // an error.
    if (index < 0) return;
    for (const ParamKey& key : params.Keys(index)) times.push_back(key.time);
  };
  add(params.IndexOf(ParamIdentifierOf(ParamChannelRange)));
  for (const EffectParam& param : PresetNumbers()) add(params.IndexOf(param.identifier));
  // std::unique removes only equal neighbours, so sorting has to come first: 10, 0, 10 becomes 0,
  // 10, 10 and then 0, 10.
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

// One parameter's part of a preset, as the host holds it: its value and its
// keys (none when it does not move).
struct PlannedNumber {
  int32_t index = -1;
  int32_t number = 0;
  std::vector<ParamKey> keys{};
};

std::string KeyName(size_t k) {
  // Ends in a dot because an error beginning with the preset key is put right after it.
  return "keys[" + std::to_string(k) + "].";
}

// The parameters `preset` animates, keys included, checked and converted; a
// parameter whose keys all hold one value takes it unanimated.
std::string PlanNumbers(ParamStore& params, const Preset& preset,
                        std::vector<PlannedNumber>* planned) {
  for (const EffectParam& param : PresetNumbers()) {
    PlannedNumber plan;
    // The preset's own value is checked even when its keys will replace it, so an unacceptable one
    // is refused in either case.
    if (std::string error = ConvertPresetValue(params, param, preset.Number(param.index),
                                               &plan.index, &plan.number);
        !error.empty()) {
      return error;
    }
    std::vector<ParamKey> keys;
    bool moves = false;
    for (size_t k = 0; k < preset.keys.size(); ++k) {
      const PresetKey& key = preset.keys[k];
      ParamKey made{KeyTimeOfFrame(key.frame)};
      if (std::string error = ConvertPresetValue(params, param, key.values.Number(param.index),
                                                 &plan.index, &made.number);
          !error.empty()) {
        return KeyName(k) + error;
      }
      keys.push_back(made);
      // Comparing with the first key is enough: 5, 5, 7 moves at the third key, while 5, 5, 5
      // never does. The values compared are the converted ones.
      moves = moves || made.number != keys.front().number;
    }
    if (moves) {
      plan.keys = std::move(keys);
    } else if (!keys.empty()) {
      // The keys win over the preset's own value: a value of 3 with keys 5, 5 gives a still 5.
      // With no keys at all the 3 stays.
      plan.number = keys.front().number;
    }
    planned->push_back(std::move(plan));
  }
  return {};
}

// The "Channel Range" value of `preset` and its keys, made by the plug-in:
// `made[0]` the value, then one handle per key when it moves. Keys that all
// hold one value give that value unanimated.
std::string PlanChannelRange(Instance& instance, int32_t index, const Preset& preset,
                             std::vector<HostHandle>* made) {
  bool moves = false;
  for (const PresetKey& key : preset.keys) {
    // front() is reached only inside the loop, so there is at least one key.
    moves = moves || key.values.channelRange != preset.keys.front().values.channelRange;
  }
  // The condition covers both `empty` and `moves`: without keys, or with keys that differ, the
  // first entry is the preset's own value, otherwise the value the keys share. The pointers lead
  // into `preset`, so nothing is copied.
  std::vector<const FlattenedRange*> flats{preset.keys.empty() || moves
                                               ? &preset.channelRange
                                               : &preset.keys.front().values.channelRange};
  if (moves) {
    for (const PresetKey& key : preset.keys) flats.push_back(&key.values.channelRange);
  }
  for (const FlattenedRange* flat : flats) {
    HostHandle handle = nullptr;
    if (std::string error = UnflattenChannelRange(instance, index, *flat, &handle);
        !error.empty()) {
      // Disposes of what was made before the failure and empties the list, so the caller has
      // nothing to release.
      for (HostHandle done : *made) DisposeValue(instance.Arbitrary(), index, done);
      made->clear();
      return error;
    }
    made->push_back(handle);
  }
  return {};
}

}  // namespace

// A preset holds the values at the instance's current time and one key for each distinct key time
// of the parameters it animates. At each such time all of them are read, also those that have no
// key there.
std::string CapturePreset(Instance& instance, Preset* out) {
  if (std::string error = CheckTimeScale(instance); !error.empty()) return error;
  ParamStore& params = instance.Params();
  Preset preset;
  int32_t channelIndex = -1;
  std::string error = FindNumeric(params, ParamIdentifierOf(ParamChannelControl), &channelIndex);
  if (error.empty()) {
    // The channel is taken at the current time only; keys of its own do not become preset keys.
    preset.channel = params.NumberAt(channelIndex, instance.Time(), instance.TimeScale());
    // `&preset` is passed as its PresetValues part, the only part that ValuesAt replaces.
    error = ValuesAt(instance, instance.Time(), instance.TimeScale(), &preset);
  }
  for (int32_t time : PresetKeyTimes(params)) {
    // Catches an error from before the loop or from the previous round; the test after the loop
    // catches that of the last round. A key added after a failed read is lost with the local
    // preset.
    if (!error.empty()) return error;
    PresetKey key{FrameOfKeyTime(time)};
    // Key times are counted in the store's key scale, whereas the current time above was counted
    // in the instance's.
    error = ValuesAt(instance, time, params.KeyTimeScale(), &key.values);
    preset.keys.push_back(key);
  }
  if (!error.empty()) return error;
  preset.mix = instance.Mix();
  *out = preset;
  return {};
}

std::string ApplyPreset(Instance& instance, const Preset& preset, std::string_view source) {
  const std::string name(source);
  if (!IsMix(preset.mix)) return Prefixed(name, std::string("mix: ") + MixExpected);
  ParamStore& params = instance.Params();
  std::vector<PlannedNumber> planned(1);  // the popup first
  std::string error = ConvertPresetValue(params, *ParamOfIndex(ParamChannelControl), preset.channel,
                                         &planned[0].index, &planned[0].number);
  if (error.empty()) error = PlanNumbers(params, preset, &planned);
  int32_t rangeIndex = -1;
  if (error.empty()) error = FindChannelRange(params, &rangeIndex);
  std::vector<HostHandle> range;
  // Comes last because it is the one step that makes handles: if an earlier step fails there is
  // nothing to dispose of, and if this one fails it has cleaned up after itself.
  if (error.empty()) error = PlanChannelRange(instance, rangeIndex, preset, &range);
  if (!error.empty()) return Prefixed(name, error);

  for (PlannedNumber& plan : planned) {
    // An empty list is passed on too, so that a parameter the preset does not move ends up without
    // keys.
    params.SetKeys(plan.index, std::move(plan.keys));
    *NumberField(params.Value(plan.index)) = plan.number;
  }
  std::vector<ParamKey> rangeKeys;
  // range[0] is the value, so key k - 1 belongs to range[k]. A channel range that does not move
  // has just that one handle, and the loop adds no keys.
  for (size_t k = 1; k < range.size(); ++k) {
    rangeKeys.push_back({KeyTimeOfFrame(preset.keys[k - 1].frame), 0, range[k]});
  }
  params.SetKeys(rangeIndex, std::move(rangeKeys));
  params.SetHandleValue(rangeIndex, range[0]);
  instance.SetMix(preset.mix);
  return UpdateUi(instance, name);
}

std::string SavePreset(Instance& instance, const std::string& path) {
  Preset preset;
  if (std::string error = CapturePreset(instance, &preset); !error.empty()) {
    return Prefixed(path, error);
  }
  return WriteTextFile(path, PresetToJson(preset));
}

std::string LoadPreset(Instance& instance, const std::string& path) {
  std::string text;
  if (std::string error = ReadTextFile(path, &text); !error.empty()) return error;
  const ParseResult<Preset> read = ParsePreset(text, path);
  if (!read.ok()) return read.error;
  // The preset's alpha mode is not passed on and no range notes are gathered; LoadSettingsOrPreset
  // does both.
  return ApplyPreset(instance, *read.value, path);
}

namespace {

struct TextKind {
  // Stays Preset for text that is not JSON, so `json` has to be looked at before `kind` is relied
  // on.
  SettingsKind kind = SettingsKind::Preset;
  bool json = false;
};

// Parsing without exceptions still allocates, and an allocation can throw.
TextKind KindAndSyntax(std::string_view text) {
  // The last argument turns parse exceptions off: a syntax error yields a discarded value, which
  // is not an object.
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  // Only the presence of a top-level "format" counts. Its value is left to the settings reader, so
  // {"format": 1} is taken for settings and refused there, while [1] goes to the preset reader.
  const bool settings = document.is_object() && document.contains("format");
  return {settings ? SettingsKind::Settings : SettingsKind::Preset, !document.is_discarded()};
}

}  // namespace

SettingsKind KindOfText(std::string_view text) {
  try {
    return KindAndSyntax(text).kind;
  } catch (const std::exception&) {
    // The preset reader, the more forgiving one, then says what is wrong.
    return SettingsKind::Preset;
  }
}

namespace {

// The lines for the stored "Channel Range" values of `settings` outside the
// limits, named as the settings file names them.
std::vector<std::string> SettingsRangeNotes(const InstanceSettings& settings,
                                            const std::string& path) {
  const std::string at =
      path + ": parameters." + std::to_string(ParamIdentifierOf(ParamChannelRange));
  std::vector<std::string> notes;
  // The value and each keyframe add to the same list, so all findings are reported together and
  // not just the first.
  AddFlattenedRangeNotes(settings.channelRange.value, at + ".value: ", &notes);
  const auto& keyframes = settings.channelRange.keyframes;
  for (size_t k = 0; k < keyframes.size(); ++k) {
    AddFlattenedRangeNotes(keyframes[k].value,
                           at + ".keyframes[" + std::to_string(k) + "].value: ", &notes);
  }
  return notes;
}

// Adds `notes` to the check; a strict check refuses them.
std::string Checked(RangeCheck* check, std::vector<std::string> notes) {
  // Without a check the notes are dropped and nothing is refused for them. With one they are added
  // to those already there, also when a strict check then refuses, so the caller can still list
  // them.
  if (check == nullptr || notes.empty()) return {};
  check->notes.insert(check->notes.end(), notes.begin(), notes.end());
  return check->strict ? StrictRefusal(notes) : std::string();
}

}  // namespace

// Chooses the reader by content, not by file name. The text is parsed once to find its kind and
// again by the reader chosen. Range notes are judged before anything is applied, so a strict
// refusal leaves the instance as it was.
std::string LoadSettingsOrPreset(Instance& instance, const std::string& path, SettingsKind* kind,
                                 RangeCheck* check, std::optional<AlphaMode>* alpha) {
  std::string text;
  if (std::string error = ReadTextFile(path, &text); !error.empty()) return error;
  TextKind found;
  try {
    found = KindAndSyntax(text);
  } catch (const std::exception& e) {
    return UnforeseenReadError(path, e);
  }
  // Set before the reader runs, so the caller knows the kind even if the file is then refused; it
  // stays untouched if the file could not be read.
  if (kind != nullptr) *kind = found.kind;
  if (!found.json) {
    // Not JSON at all: the settings reader says best what is wrong with it.
    return ParseSettings(text, path).error;
  }
  if (found.kind == SettingsKind::Settings) {
    const ParseResult<InstanceSettings> read = ParseSettings(text, path);
    if (!read.ok()) return read.error;
    if (std::string refused = Checked(check, SettingsRangeNotes(*read.value, path));
        !refused.empty()) {
      return refused;
    }
    return ApplySettings(instance, *read.value, path);
  }
  std::vector<std::string> notes;
  const ParseResult<Preset> read = ParsePreset(text, path, &notes);
  if (!read.ok()) return read.error;
  if (std::string refused = Checked(check, std::move(notes)); !refused.empty()) return refused;
  // Set before the preset is applied, so it may have changed although applying fails. For settings
  // it is left alone.
  if (alpha != nullptr) *alpha = read.value->alpha;
  return ApplyPreset(instance, *read.value, path);
}

// A key names either a whole parameter or one field of the channel range. Parameters are looked up
// first, and a key that is neither is an error. Either way the change is made at the instance's
// current time, hence the check of its time scale up front.
std::string SetField(Instance& instance, std::string_view key, int32_t value) {
  const std::string what(key);
  if (std::string error = CheckTimeScale(instance); !error.empty()) return error;
  ParamStore& params = instance.Params();
  if (const EffectParam* param = ParamOfPresetKey(key)) {
    int32_t index = -1;
    int32_t number = value;
    if (std::string error = ConvertPresetValue(params, *param, value, &index, &number);
        !error.empty()) {
      return error;
    }
    params.SetNumberAt(index, instance.Time(), instance.TimeScale(), number);
    return UpdateUi(instance, what);
  }

  const int field = PresetFieldIndex(key);
  if (field < 0) return what + ": unknown key";
  int32_t index = -1;
  FlattenedRange flat{};
  std::string error = FindChannelRange(params, &index);
  // A single field cannot be set through the handle, so the current value is flattened, the field
  // is changed in the bytes, and the plug-in makes a new handle from them. The other fields keep
  // their current values.
  if (error.empty()) error = ChannelRangeNow(instance, index, &flat);
  if (!error.empty()) return Prefixed(what, error);
  WriteFlattenedField(flat, field, value);
  HostHandle changed = nullptr;
  if (std::string failed = UnflattenChannelRange(instance, index, flat, &changed);
      !failed.empty()) {
    return Prefixed(what, failed);
  }
  // The store is first touched here, so the errors above leave it unchanged. The new handle goes
  // to the store and is not disposed of in this function.
  params.SetHandleAt(index, instance.Time(), instance.TimeScale(), changed);
  return UpdateUi(instance, what);
}

}  // namespace tintora::host
