// One whole life of an effect instance in a host, step by step, with the
// host's fault switches: what each step answered, and what the host still
// holds for the plug-in between steps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/host.h"
#include "runtime/core/instance.h"
#include "runtime/core/plugin_library.h"
#include "runtime/core/world.h"
#include "runtime/drawing/control_host.h"
#include "runtime/drawing/panel.h"
#include "test_support/plugin_instance.h"

enum class FaultKind { NewHandle, LockHandle, AcquireSuite, Checkout };
constexpr FaultKind FaultKinds[] = {FaultKind::NewHandle, FaultKind::LockHandle,
                                    FaultKind::AcquireSuite, FaultKind::Checkout};
const char* NameOf(FaultKind kind);

// The error a failed checkout answers with.
constexpr int32_t CheckoutFaultError = 7;

enum class Step {
  GlobalSetup,
  ParamsSetup,
  SequenceSetup,
  UpdateParamsUi,
  ChangeChannel,  // the popup, then the panel brought up to date
  ChangeHue,
  Draw,
  Drag,
  SmartRender8,
  SmartRender16,
  SmartRender32,
  Render8,
  SequenceFlatten,
  SequenceResetup,
  RenderAfterResetup,
};
const char* NameOf(Step step);

struct StepResult {
  Step step;
  int32_t error = 0;
  bool showsMessage = false;
  std::string message;
  // Calls of each fault kind made before the step and after it.
  uint64_t callsBefore[4] = {};
  uint64_t callsAfter[4] = {};
  // Held by the plug-in once the step is over; all should be 0.
  int64_t locks = 0;
  int64_t checkouts = 0;
  int64_t suitesHeld = 0;
  int32_t pens = 0;
  int32_t paths = 0;
};

class FaultSession {
 public:
  FaultSession();
  ~FaultSession();

  uint64_t Calls(FaultKind kind);
  // The k-th call of `kind` from now on fails (0: none).
  void Arm(FaultKind kind, uint64_t k);
  void Disarm();

  // Every step in order. Setup steps that fail end the run as a host ends
  // it: an effect whose GlobalSetup or ParamsSetup failed is not used.
  std::vector<StepResult> Run();

  // After a run with faults lifted: sets up what the failed steps left out
  // and renders at `bits` into Output(bits).
  int32_t RecoverAndRender(int32_t bits);
  const EffectWorld& Output(int32_t bits);

  // Gives everything back (sequence data, values, global data).
  void TearDown();
  // Handles, checkouts, suites and string tables still held after TearDown,
  // and calls the stores refused as misuse; all 0 when nothing leaked.
  size_t LiveHandles();
  int64_t Checkouts();
  int64_t SuitesHeld();
  size_t StringTables();
  uint64_t Misuses();

  tintora::host::Instance& GetInstance() { return *instance_; }

 private:
  tintora::host::FaultSwitchboard& Board(FaultKind kind);
  tintora::host::Outcome Perform(Step step);
  int32_t RenderAt(int32_t bits, bool smart, tintora::host::Outcome* outcome);
  void MakeInstance();

  // The plug-in and its host; the session makes and sets up the instance
  // itself, step by step.
  tintora::test::PluginInstance loaded_;
  tintora::host::Host& host_ = loaded_.host;
  std::unique_ptr<tintora::host::Instance>& instance_ = loaded_.instance;
  std::unique_ptr<tintora::host::ControlPanel> panel_;
  std::unique_ptr<tintora::host::ControlHost> control_;
  bool globalSetUp_ = false;
  bool paramsSetUp_ = false;
  bool tornDown_ = false;
  tintora::host::OwnedWorld inputs_[3];
  tintora::host::OwnedWorld outputs_[3];
  tintora::host::OwnedWorld drawWorld_;
};
