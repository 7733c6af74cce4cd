// One instance of an effect in the host: its parameters, its sequence data,
// and the records built for every command sent to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/effect_interface.h"
#include "runtime/core/host.h"
#include "runtime/core/param_store.h"

namespace tintora::host {

// What the host sees after a command.
struct Outcome {
  int32_t error = 0;
  int32_t flags = 0;
  int32_t flags2 = 0;
  std::string message;
  uint32_t version = 0;
  int32_t numParams = 0;
  HostHandle globalData = nullptr;
  HostHandle sequenceData = nullptr;
  // Change flags the plug-in left in the handed parameter records.
  std::vector<int32_t> changeFlags;

  bool ShowsMessage() const { return (flags & OutFlagShowMessage) != 0; }
};

class Instance {
 public:
  Instance(Host& host, EffectMainFn effect);
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;
  ~Instance();

  // Sends a command with the store's parameter records and the output world
  // (SetOutputWorld). After ParamsSetup, arbitrary-data parameters get their
  // current value as a copy of their default (command 22).
  Outcome Send(int32_t command, void* extra = nullptr);
  // Sends a command with records of the caller's.
  Outcome Send(int32_t command, ParamValue** params, EffectWorld* output, void* extra);

  // Flags the host sets in HostOutput before each command (the plug-in ORs
  // its own into them).
  void SetStartFlags(int32_t flags, int32_t flags2);
  void SetTime(int32_t time, int32_t timeStep, int32_t timeScale);
  int32_t Time() const { return time_; }
  int32_t TimeScale() const { return timeScale_; }
  void SetOutputWorld(const EffectWorld& world) { output_ = world; }
  // The host's mix of every frame rendered (runtime/core/mix_blend.h): not a
  // parameter of the effect, which never sees it. 1 by default.
  double Mix() const { return mix_; }
  void SetMix(double mix) { mix_ = mix; }

  // Gives back what the host holds for the plug-in: arbitrary values
  // (command 22) and sequence data (SequenceTeardown).
  Outcome Close();

  Host& GetHost() { return host_; }
  ParamStore& Params() { return params_; }
  // Requests on arbitrary-data values (command 22), and the message the
  // plug-in gave with the last one, if any.
  const ArbitrarySend& Arbitrary() const { return params_.Arbitrary(); }
  const std::string& ArbitraryMessage() const { return arbitraryMessage_; }
  HostHandle SequenceData() const { return sequenceData_; }
  int32_t NumParams() const { return numParams_; }
  const std::optional<CustomUiRecord>& CustomUi() const { return customUi_; }

  // The records of the last command, as the plug-in left them.
  const HostInput& LastInput() const { return in_; }
  const HostOutput& LastOutput() const { return out_; }

 private:
  void FillRecords(HostInput& in, HostOutput& out);
  Outcome Run(int32_t command, ParamValue** params, EffectWorld* output, void* extra);
  int32_t SendArbitrary(ArbitraryDataRequest& request);
  int32_t CopyArbitraryDefaults();
  void DisposeArbitraryValues();

  static int32_t CheckoutParam(EffectRef ref, int32_t index, int32_t time, int32_t timeStep,
                               int32_t timeScale, ParamValue* out);
  static int32_t CheckinParam(EffectRef ref, ParamValue* param);
  static int32_t AddParam(EffectRef ref, int32_t index, ParamValue* param);
  static int32_t RegisterCustomUi(EffectRef ref, const CustomUiRecord* record);

  Host& host_;
  EffectMainFn effect_;
  ParamStore params_;
  HostHandle sequenceData_ = nullptr;
  int32_t numParams_ = 1;
  std::optional<CustomUiRecord> customUi_;
  EffectWorld output_{};
  int32_t startFlags_ = 0;
  int32_t startFlags2_ = 0;
  int32_t time_ = 0;
  int32_t timeStep_ = 1;
  int32_t timeScale_ = 30;
  double mix_ = 1.0;
  HostInput in_{};
  HostOutput out_{};
  std::string arbitraryMessage_;
};

}  // namespace tintora::host
