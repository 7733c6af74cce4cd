/*
 * Moves the range value between flat bytes and the handle that the plug-in owns the layout of,
 * leaving both conversions to the plug-in.
 */
#include "runtime/panel_preset.h"

#include "runtime/panel_commands.h"

namespace tintora::host {

namespace {

bool HasEffectParams(Instance& instance) {
  ParamStore& store = instance.Params();
  // The count is tested first, so Value is not asked for an index the effect lacks; index 9 needs
  // at least ten parameters.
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
  // On an error the current value stays as it was, since the old handle is given up only after the
  // new one exists.
  if (int32_t err = instance.Send(CmdArbitraryDataCallback, nullptr, nullptr, &request).error) {
    return err;
  }
  // A reference into the store, so the assignment below replaces the parameter's handle itself.
  HostHandle& current = instance.Params().Value(PanelChannelRange).u.arbitrary.value;
  DisposeCustomValue(instance, PanelChannelRange, current);
  current = made;
  return 0;
}

}  // namespace tintora::host
