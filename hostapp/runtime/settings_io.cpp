/*
 * Moves parameter values between an effect instance and files, and sets single values. Capturing
 * reads the parameter store into a plain structure that is then written as JSON; loading parses
 * the text and hands the result to ApplySettings or ApplyPreset. These two and SetField first look
 * up, check and convert, then change the store, and last send UpdateParamsUi. Range values pass as
 * handles that the plug-in makes from bytes; a handle made here is either given to the store or
 * disposed of. Errors travel as returned texts.
 */
#include "runtime/settings_io.h"

#include "runtime/safe_write.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

#include "runtime/param_store.h"
#include "runtime/reader_messages.h"

namespace tintora::host {

namespace {

// The parameters that hold one number; the range value goes through FlattenRange and
// UnflattenRange instead. An identifier listed here needs a row in the table behind NumericParam,
// because CaptureSettings and ApplySettings use its result without a null test.
constexpr int32_t NumericIdentifiers[] = {
    IdChannelControl, IdMasterHue,   IdMasterSaturation,   IdMasterLightness,
    IdColorize,       IdColorizeHue, IdColorizeSaturation, IdColorizeLightness};

constexpr int32_t FixedOne = 65536;

std::string FindNumeric(ParamStore& params, int32_t identifier, int32_t* index) {
  *index = params.IndexOf(identifier);
  // The negative index is tested first, since the declaration is looked up by it. `*index` is
  // written on failure too, so a caller may rely on it only after an empty error.
  if (*index < 0 || NumberField(params.Declaration(*index)) == nullptr) {
    return "the plug-in declared no number parameter " + std::to_string(identifier);
  }
  return {};
}

std::string FindRange(ParamStore& params, int32_t* index) {
  *index = params.IndexOf(IdChannelRange);
  // The type is tested because later code reads the value through u.arbitrary, which suits no
  // other type.
  if (*index < 0 || params.Declaration(*index).type != ParamTypeArbitrary) {
    return "the plug-in declared no \"Channel Range\" parameter";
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
      // Number types without a case above, angles among them, may hold whatever an int32_t holds.
      return {};
  }
  if (value >= min && value <= max) return {};
  // A slider's value and limits are 16.16, so whole units mean a division by 65536: with limits of
  // -6553600..6553600, 7864320 is reported as "120 is outside -100..100". Without `whole` the
  // message shows the raw numbers, as a settings file holds them.
  const int64_t unit = fixed && whole ? FixedOne : 1;
  return what + ": " + std::to_string(value / unit) + " is outside " + std::to_string(min / unit) +
         ".." + std::to_string(max / unit);
}

// A whole number of degrees or percent as a 16.16 value.
std::string ToFixed(int32_t whole, const std::string& what, int32_t* fixed) {
  // Tested before multiplying, because signed overflow is undefined: 32767 * 65536 is 2147418112
  // and fits, while 32768 * 65536 would be 2^31 and does not.
  if (whole < INT16_MIN || whole > INT16_MAX) {
    return what + ": " + std::to_string(whole) + " is outside " + std::to_string(INT16_MIN) + ".." +
           std::to_string(INT16_MAX) + " (a 16.16 value)";
  }
  *fixed = whole * FixedOne;
  return {};
}

std::string PluginFailed(Instance& instance, const char* what, int32_t err) {
  std::string text = std::string("the plug-in could not ") + what +
                     " the \"Channel Range\" value (error " + std::to_string(err);
  if (!instance.ArbitraryMessage().empty()) text += ": " + instance.ArbitraryMessage();
  return text + ")";
}

std::string CheckFlatSize(Instance& instance, int32_t index) {
  uint32_t size = 0;
  // FlatRange has a fixed length, so the plug-in is asked for its size before bytes go either way.
  // A different answer is an error, not a cut or padded copy.
  if (int32_t err = FlatSizeOf(instance.Arbitrary(), index, &size)) {
    return PluginFailed(instance, "size", err);
  }
  if (size != FlatRangeBytes) {
    return "the plug-in flattens the \"Channel Range\" value to " + std::to_string(size) +
           " bytes, not " + std::to_string(FlatRangeBytes);
  }
  return {};
}

std::string FlattenRange(Instance& instance, int32_t index, HostHandle handle, FlatRange* out) {
  if (handle == nullptr) return "the \"Channel Range\" parameter holds no value";
  if (std::string error = CheckFlatSize(instance, index); !error.empty()) return error;
  std::vector<uint8_t> bytes;
  if (int32_t err = FlattenValue(instance.Arbitrary(), index, handle, &bytes)) {
    return PluginFailed(instance, "flatten", err);
  }
  // std::copy does not check the room in `out`, so the size test above has to come first.
  std::copy(bytes.begin(), bytes.end(), out->begin());
  return {};
}

// On success `*out` is a new handle, which the caller must place in the store or give to
// DisposeValue.
std::string UnflattenRange(Instance& instance, int32_t index, const FlatRange& flat,
                           HostHandle* out) {
  if (std::string error = CheckFlatSize(instance, index); !error.empty()) return error;
  const std::vector<uint8_t> bytes(flat.begin(), flat.end());
  if (int32_t err = UnflattenValue(instance.Arbitrary(), index, bytes, out)) {
    return PluginFailed(instance, "unflatten", err);
  }
  return {};
}

// The value at the instance's current time, flattened.
std::string FlatRangeNow(Instance& instance, int32_t index, FlatRange* out) {
  HostHandle now = nullptr;
  if (int32_t err =
          instance.Params().MakeHandleAt(index, instance.Time(), instance.TimeScale(), &now)) {
    return PluginFailed(instance, "make", err);
  }
  std::string error = FlattenRange(instance, index, now, out);
  // The handle was made for this call alone and goes whether or not flattening worked; that is why
  // the error waits in a variable instead of being returned at once.
  DisposeValue(instance.Arbitrary(), index, now);
  return error;
}

std::string CheckTimeScale(Instance& instance) {
  // CapturePreset and SetField call this first, since both work at a time that has meaning only
  // together with its scale.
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
  // The new values are in place by now and are not taken back. The text says so, to set this apart
  // from a load that was refused.
  return source + ": applied, but the plug-in's UpdateParamsUi failed (error " +
         std::to_string(outcome.error) + ")";
}

std::string Prefixed(const std::string& source, const std::string& error) {
  // An empty error must stay empty: with a prefix, success would read as a failure.
  return error.empty() ? error : source + ": " + error;
}

}  // namespace

std::string ReadTextFile(const std::string& path, std::string* text) {
  // Binary mode keeps line ends as they are, so a byte number in a syntax error matches the file
  // on disk.
  std::ifstream file(path, std::ios::binary);
  if (!file) return path + ": cannot be opened";
  try {
    text->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    // Out of memory, or beyond what a string holds.
    return path + ": too large to read";
  }
  if (file.bad()) return path + ": cannot be read";
  return {};
}

std::string WriteTextFile(const std::string& path, const std::string& text) {
  return WriteFileSafely(path, std::string_view(text));
}

std::string CaptureSettings(Instance& instance, InstanceSettings* out) {
  ParamStore& params = instance.Params();
  // The defaults are a base whose values are replaced below. `*out` is written at the very end, so
  // a failure leaves it as it was.
  InstanceSettings settings = DefaultInstanceSettings();
  settings.timeScale = params.KeyTimeScale();
  for (int32_t identifier : NumericIdentifiers) {
    int32_t index = -1;
    if (std::string error = FindNumeric(params, identifier, &index); !error.empty()) return error;
    SavedParam<int32_t>& saved = *NumericParam(settings, identifier);
    // This is the stored value, not the one at the current time, which CapturePreset takes.
    saved.value = *NumberField(params.Value(index));
    for (const ParamKey& key : params.Keys(index))
      saved.keyframes.push_back({key.time, key.number});
  }
  int32_t index = -1;
  if (std::string error = FindRange(params, &index); !error.empty()) return error;
  SavedParam<FlatRange>& range = settings.channelRange;
  if (std::string error =
          FlattenRange(instance, index, params.Value(index).u.arbitrary.value, &range.value);
      !error.empty()) {
    return error;
  }
  for (const ParamKey& key : params.Keys(index)) {
    Keyframe<FlatRange> saved;
    saved.time = key.time;
    if (std::string error = FlattenRange(instance, index, key.handle, &saved.value);
        !error.empty()) {
      return error;
    }
    range.keyframes.push_back(saved);
  }
  *out = settings;
  return {};
}

std::string ApplySettings(Instance& instance, const InstanceSettings& settings,
                          std::string_view source) {
  const std::string name(source);
  ParamStore& params = instance.Params();

  // Everything is checked and converted before the first value changes.
  struct Planned {
    int32_t index;
    const SavedParam<int32_t>* saved;
  };
  std::vector<Planned> planned;
  for (int32_t identifier : NumericIdentifiers) {
    int32_t index = -1;
    if (std::string error = FindNumeric(params, identifier, &index); !error.empty()) {
      return Prefixed(name, error);
    }
    const SavedParam<int32_t>* saved = NumericParam(settings, identifier);
    const ParamValue& declaration = params.Declaration(index);
    const std::string at = "parameters." + std::to_string(identifier);
    // Checks against what this plug-in declares, whatever limits the reader has applied. `false`
    // keeps the numbers in the message raw, as they stand in the file.
    std::string error = CheckAllowed(declaration, saved->value, at + ".value", false);
    for (size_t k = 0; k < saved->keyframes.size() && error.empty(); ++k) {
      error = CheckAllowed(declaration, saved->keyframes[k].value,
                           at + ".keyframes[" + std::to_string(k) + "].value", false);
    }
    if (!error.empty()) return Prefixed(name, error);
    planned.push_back({index, saved});
  }
  int32_t rangeIndex = -1;
  if (std::string error = FindRange(params, &rangeIndex); !error.empty()) {
    return Prefixed(name, error);
  }
  // Holds the handle of the value first, then those of the keyframes in order, so keyframe k is at
  // made[k + 1]. Two keyframes make three handles.
  std::vector<HostHandle> made;
  auto unflatten = [&](const FlatRange& flat) {
    HostHandle handle = nullptr;
    std::string error = UnflattenRange(instance, rangeIndex, flat, &handle);
    // A failed call adds nothing, so the list holds just the handles to dispose of if a later one
    // fails.
    if (error.empty()) made.push_back(handle);
    return error;
  };
  std::string error = unflatten(settings.channelRange.value);
  for (size_t k = 0; k < settings.channelRange.keyframes.size() && error.empty(); ++k) {
    error = unflatten(settings.channelRange.keyframes[k].value);
  }
  if (!error.empty()) {
    // Nothing has been given to the store yet, so these handles still belong to this function.
    for (HostHandle handle : made) DisposeValue(instance.Arbitrary(), rangeIndex, handle);
    return Prefixed(name, error);
  }

  // The file's key times are counted in its own scale, so the scale changes along with the keys.
  // Nothing from here to the refresh is checked for failure: a step that can fail belongs above
  // this line.
  params.SetKeyTimeScale(settings.timeScale);
  for (const Planned& plan : planned) {
    *NumberField(params.Value(plan.index)) = plan.saved->value;
    std::vector<ParamKey> keys;
    for (const Keyframe<int32_t>& key : plan.saved->keyframes)
      keys.push_back({key.time, key.value});
    params.SetKeys(plan.index, std::move(keys));
  }
  // made[0] exists because the value was unflattened without error. From here on the handles are
  // the store's and must not be disposed of here.
  params.SetHandleValue(rangeIndex, made[0]);
  std::vector<ParamKey> keys;
  for (size_t k = 0; k < settings.channelRange.keyframes.size(); ++k) {
    // The number is left at 0: a range key carries its value in the handle.
    keys.push_back({settings.channelRange.keyframes[k].time, 0, made[k + 1]});
  }
  params.SetKeys(rangeIndex, std::move(keys));
  return UpdateUi(instance, name);
}

std::string SaveSettings(Instance& instance, const std::string& path) {
  InstanceSettings settings;
  // Capturing comes before writing, so when it fails a file already at `path` is not touched.
  if (std::string error = CaptureSettings(instance, &settings); !error.empty()) {
    return Prefixed(path, error);
  }
  return WriteSettingsFile(path, settings);
}

std::string LoadSettings(Instance& instance, const std::string& path) {
  const ParseResult<InstanceSettings> read = ReadSettingsFile(path);
  if (!read.ok()) return read.error;
  return ApplySettings(instance, *read.value, path);
}

std::string CapturePreset(Instance& instance, Preset* out) {
  if (std::string error = CheckTimeScale(instance); !error.empty()) return error;
  ParamStore& params = instance.Params();
  auto now = [&](int32_t identifier, int32_t* value) {
    int32_t index = -1;
    std::string error = FindNumeric(params, identifier, &index);
    if (error.empty()) *value = params.NumberAt(index, instance.Time(), instance.TimeScale());
    return error;
  };
  Preset preset;
  int32_t colorize = 0;
  int32_t hue = 0;
  int32_t saturation = 0;
  int32_t lightness = 0;
  std::string error = now(IdChannelControl, &preset.channel);
  // Later calls are skipped once `error` is set, so the first failure is the one returned.
  if (error.empty()) error = now(IdColorize, &colorize);
  if (error.empty()) error = now(IdColorizeHue, &hue);
  if (error.empty()) error = now(IdColorizeSaturation, &saturation);
  if (error.empty()) error = now(IdColorizeLightness, &lightness);
  int32_t rangeIndex = -1;
  if (error.empty()) error = FindRange(params, &rangeIndex);
  if (error.empty()) error = FlatRangeNow(instance, rangeIndex, &preset.channelRange);
  if (!error.empty()) return error;
  preset.colorize = colorize != 0;
  // The shift drops the 16 fraction bits and so rounds down: 98304 (1.5) gives 1, and -98304 gives
  // -2.
  preset.colorizeHue = hue >> 16;
  preset.colorizeSaturation = saturation >> 16;
  preset.colorizeLightness = lightness >> 16;
  *out = preset;
  return {};
}

std::string ApplyPreset(Instance& instance, const Preset& preset, std::string_view source) {
  const std::string name(source);
  ParamStore& params = instance.Params();
  struct Planned {
    int32_t identifier;
    const char* key;
    int32_t value;  // as written in the preset
    bool whole;     // degrees or percent, held as 16.16
    int32_t index = -1;
    int32_t number = 0;  // as the host holds it
  };
  // The keys name the values in error messages. Number parameters not listed, which are the master
  // hue, saturation and lightness, are not written by this function.
  Planned planned[] = {
      {IdChannelControl, "channel", preset.channel, false},
      {IdColorize, "colorize.enabled", preset.colorize ? 1 : 0, false},
      {IdColorizeHue, "colorize.hue", preset.colorizeHue, true},
      {IdColorizeSaturation, "colorize.saturation", preset.colorizeSaturation, true},
      {IdColorizeLightness, "colorize.lightness", preset.colorizeLightness, true},
  };
  for (Planned& plan : planned) {
    std::string error = FindNumeric(params, plan.identifier, &plan.index);
    // Popup and checkbox values are held as written. For degrees and percent ToFixed replaces this
    // number, so a hue of 120 becomes 7864320.
    plan.number = plan.value;
    if (error.empty() && plan.whole) error = ToFixed(plan.value, plan.key, &plan.number);
    if (error.empty()) {
      error = CheckAllowed(params.Declaration(plan.index), plan.number, plan.key, plan.whole);
    }
    if (!error.empty()) return Prefixed(name, error);
  }
  int32_t rangeIndex = -1;
  HostHandle range = nullptr;
  std::string error = FindRange(params, &rangeIndex);
  // The last step that can fail before the store changes. Because the handle is made after the
  // other checks, none of them has to dispose of it when it refuses the preset.
  if (error.empty()) error = UnflattenRange(instance, rangeIndex, preset.channelRange, &range);
  if (!error.empty()) return Prefixed(name, error);

  for (const Planned& plan : planned) {
    // With its keyframes gone, the parameter holds the value set next at all times.
    params.SetKeys(plan.index, {});
    *NumberField(params.Value(plan.index)) = plan.number;
  }
  params.SetKeys(rangeIndex, {});
  params.SetHandleValue(rangeIndex, range);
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
  return ApplyPreset(instance, *read.value, path);
}

namespace {

struct TextKind {
  SettingsKind kind = SettingsKind::Preset;
  bool json = false;
};

// Parsing without exceptions still allocates, and an allocation can throw.
TextKind KindAndSyntax(std::string_view text) {
  // The last argument turns the parser's exceptions off: bad syntax gives a discarded value, which
  // is not an object and so comes out as Preset with `json` false.
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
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

std::string LoadSettingsOrPreset(Instance& instance, const std::string& path, SettingsKind* kind) {
  std::string text;
  if (std::string error = ReadTextFile(path, &text); !error.empty()) return error;
  TextKind found;
  try {
    found = KindAndSyntax(text);
  } catch (const std::exception& e) {
    return UnforeseenReadError(path, e);
  }
  // Set before the contents are checked, so the caller learns the kind even when the load then
  // fails.
  if (kind != nullptr) *kind = found.kind;
  // ParseSettings fails on such a text too, so the error returned is not empty. This also covers
  // an empty file and a number beyond a double, which the parser discards when exceptions are off.
  if (!found.json) {
    // Not JSON at all: the settings reader says best what is wrong with it.
    return ParseSettings(text, path).error;
  }
  if (found.kind == SettingsKind::Settings) {
    const ParseResult<InstanceSettings> read = ParseSettings(text, path);
    if (!read.ok()) return read.error;
    return ApplySettings(instance, *read.value, path);
  }
  const ParseResult<Preset> read = ParsePreset(text, path);
  if (!read.ok()) return read.error;
  return ApplyPreset(instance, *read.value, path);
}

std::string SetField(Instance& instance, std::string_view key, int32_t value) {
  const std::string what(key);
  if (std::string error = CheckTimeScale(instance); !error.empty()) return error;
  ParamStore& params = instance.Params();
  struct Named {
    const char* key;
    int32_t identifier;
    bool whole;
  };
  // These keys are parameters of their own; one not found here is looked up further down among the
  // fields inside the range value.
  constexpr Named numbers[] = {{"channel", IdChannelControl, false},
                               {"colorize.enabled", IdColorize, false},
                               {"colorize.hue", IdColorizeHue, true},
                               {"colorize.saturation", IdColorizeSaturation, true},
                               {"colorize.lightness", IdColorizeLightness, true}};
  for (const Named& named : numbers) {
    if (key != named.key) continue;
    int32_t index = -1;
    int32_t number = value;
    std::string error = FindNumeric(params, named.identifier, &index);
    if (error.empty() && named.whole) error = ToFixed(value, what, &number);
    if (error.empty()) error = CheckAllowed(params.Declaration(index), number, what, named.whole);
    if (!error.empty()) return error;
    params.SetNumberAt(index, instance.Time(), instance.TimeScale(), number);
    return UpdateUi(instance, what);
  }

  const int field = PresetFieldIndex(key);
  if (field < 0) return what + ": unknown key";
  int32_t index = -1;
  FlatRange flat{};
  std::string error = FindRange(params, &index);
  // A field is one part of a larger value, so the whole value at the current time is flattened,
  // the one field overwritten and the result unflattened. The other fields keep what they had at
  // that moment.
  if (error.empty()) error = FlatRangeNow(instance, index, &flat);
  if (!error.empty()) return Prefixed(what, error);
  WriteFlatField(flat, field, value);
  HostHandle changed = nullptr;
  if (std::string failed = UnflattenRange(instance, index, flat, &changed); !failed.empty()) {
    return Prefixed(what, failed);
  }
  // The new handle passes to the store here, so no DisposeValue follows.
  params.SetHandleAt(index, instance.Time(), instance.TimeScale(), changed);
  return UpdateUi(instance, what);
}

}  // namespace tintora::host
