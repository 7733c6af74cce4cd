#include "runtime/panel_preset.h"

#include "runtime/panel_commands.h"

namespace tintora::host {

namespace {

int32_t WholeUnits(int32_t fixed) {
  return fixed >> 16;
}

int32_t Fixed(int32_t whole) {
  return int32_t(uint32_t(whole) << 16);
}

bool HasEffectParams(Instance& instance) {
  ParamStore& store = instance.Params();
  return store.Count() > PanelColorizeLightness &&
         store.Value(PanelChannelRange).type == ParamTypeArbitrary;
}

}  // namespace

int32_t ReadChannelRange(Instance& instance, FlatRange* flat) {
  if (!HasEffectParams(instance)) return ErrParameter;
  // A parameter without a value stands for the default value.
  *flat = DefaultFlatRange();
  ArbitraryDataRequest request{};
  request.op = ArbFlatten;
  request.paramIndex = PanelChannelRange;
  request.slot1.handle = instance.Params().Value(PanelChannelRange).u.arbitrary.value;
  request.slot3.pointer = flat->data();
  return instance.Send(CmdArbitraryDataCallback, nullptr, nullptr, &request).error;
}

int32_t WriteChannelRange(Instance& instance, const FlatRange& flat) {
  if (!HasEffectParams(instance)) return ErrParameter;
  HostHandle made = nullptr;
  ArbitraryDataRequest request{};
  request.op = ArbUnflatten;
  request.paramIndex = PanelChannelRange;
  request.slot2.pointer = const_cast<uint8_t*>(flat.data());
  request.slot3.pointer = &made;
  if (int32_t err = instance.Send(CmdArbitraryDataCallback, nullptr, nullptr, &request).error) {
    return err;
  }
  HostHandle& current = instance.Params().Value(PanelChannelRange).u.arbitrary.value;
  DisposeCustomValue(instance, PanelChannelRange, current);
  current = made;
  return 0;
}

int32_t ApplyPreset(Instance& instance, const Preset& preset) {
  if (int32_t err = WriteChannelRange(instance, preset.channelRange)) return err;
  ParamStore& store = instance.Params();
  store.Value(PanelChannelControl).u.popup.value = preset.channel;
  store.Value(PanelColorize).u.checkbox.value = preset.colorize ? 1 : 0;
  store.Value(PanelColorizeHue).u.angle.value = Fixed(preset.colorizeHue);
  store.Value(PanelColorizeSaturation).u.slider.value = Fixed(preset.colorizeSaturation);
  store.Value(PanelColorizeLightness).u.slider.value = Fixed(preset.colorizeLightness);
  return 0;
}

int32_t PresetOfInstance(Instance& instance, Preset* preset) {
  if (int32_t err = ReadChannelRange(instance, &preset->channelRange)) return err;
  ParamStore& store = instance.Params();
  preset->channel = store.Value(PanelChannelControl).u.popup.value;
  preset->colorize = (store.Value(PanelColorize).u.checkbox.value & 0xFF) != 0;
  preset->colorizeHue = WholeUnits(store.Value(PanelColorizeHue).u.angle.value);
  preset->colorizeSaturation = WholeUnits(store.Value(PanelColorizeSaturation).u.slider.value);
  preset->colorizeLightness = WholeUnits(store.Value(PanelColorizeLightness).u.slider.value);
  return 0;
}

}  // namespace tintora::host
