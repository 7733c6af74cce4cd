#include "engine/sequence_data.h"

#include "engine/adjust_state.h"

int32_t SetUpAdjustState(AdjustState& state) {
  ResetAdjustStateDefaults(state);
  BuildTablesDeep(state);
  BuildTables8(state);
  state.colorizeHue = 0;
  state.colorizeSaturation = 25;
  state.colorizeLightness = 0;
  const int32_t err = BuildColorizeTablesDeep(state);
  if (err == 0) BuildColorizeTables8(state);
  return err;
}

int32_t SequenceSetup(HostInput* in, HostOutput* out, ParamValue** /*params*/,
                      EffectWorld* /*output*/) {
  HostUtilCallbacks* utils = in->utils;
  HostHandle handle = utils->newHandle(sizeof(AdjustState));
  out->sequenceData = handle;
  if (handle == nullptr) {
    out->flags |= OutFlagShowMessage;
    return ErrOutOfMemory;
  }
  auto* state = static_cast<AdjustState*>(utils->lockHandle(handle));
  if (state == nullptr) {
    // A block we cannot fill would be read later as if it held tables: give
    // it back rather than leave garbage as the instance's state.
    utils->disposeHandle(handle);
    out->sequenceData = nullptr;
    out->flags |= OutFlagShowMessage;
    return ErrOutOfMemory;
  }

  const int32_t err = SetUpAdjustState(*state);

  utils->unlockHandle(handle);
  return err;
}

int32_t SequenceFree(HostInput* in, HostOutput* out) {
  if (in->sequenceData != nullptr) {
    in->utils->disposeHandle(in->sequenceData);
    // Neither record may keep naming the freed block.
    in->sequenceData = nullptr;
    out->sequenceData = nullptr;
  }
  return 0;
}

int32_t ResetSequenceData(HostInput* in, HostOutput* out, ParamValue** params,
                          EffectWorld* output) {
  SequenceFree(in, out);
  return SequenceSetup(in, out, params, output);
}
