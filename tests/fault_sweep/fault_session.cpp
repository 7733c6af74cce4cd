/*
 * Takes one plug-in instance through a fixed row of host commands, from global setup to a render
 * after the sequence has been set up again, while a chosen host call can be made to fail. Arm sets
 * the failure on the switchboard that serves its kind, and Run performs the steps, noting each
 * answer, the call counts and what is still held. A failed global or parameter setup ends the run
 * early, and the flags left behind tell RecoverAndRender what to redo before it renders. TearDown
 * closes everything down, while the counters at the end stay readable.
 */
#include "fault_session.h"

#include <cstdio>
#include <cstdlib>

#include "host/effect_params.h"
#include "runtime/core/frame_render.h"
#include "runtime/drawing/panel_edits.h"
#include "runtime/drawing/ui_events.h"
#include "test_frames.h"

using tintora::host::ControlHost;
using tintora::host::ControlPanel;
using tintora::host::FaultPoint;
using tintora::host::FrameRender;
using tintora::host::Instance;
using tintora::host::Outcome;
using tintora::host::RenderPath;

namespace {

constexpr int32_t Reds = 2;
constexpr int32_t HueDegrees = 40;
// The reds' endpoints as the control first draws them, and a drag of their
// full-influence start toward the middle of the bar.
const tintora::host::RangeEndpoints DefaultReds = {315, 345, 15, 45};
// Counted from 0, this is the 345 in DefaultReds.
constexpr int DraggedHandle = 1;
constexpr int32_t DragTarget = 140;

// Any depth other than 8 or 16 lands in slot 2, the one for 32 bits.
int DepthSlot(int32_t bits) {
  return bits == 8 ? 0 : bits == 16 ? 1 : 2;
}

// Folds the two commands of one edit into a single answer. A change command that failed is the
// whole answer. Otherwise the update's outcome is the base, a message from the change replaces the
// update's, and the error is the edit's own: a change that succeeds with a message, in an edit
// with error 0, gives error 0 and that message.
Outcome FromEdit(const tintora::host::EditOutcome& edit) {
  if (edit.changeSent && edit.changed.error != 0) return edit.changed;
  Outcome outcome = edit.update;
  if (edit.changeSent && edit.changed.ShowsMessage()) {
    outcome.flags |= OutFlagShowMessage;
    outcome.message = edit.changed.message;
  }
  outcome.error = edit.error;
  return outcome;
}

}  // namespace

const char* NameOf(FaultKind kind) {
  switch (kind) {
    case FaultKind::NewHandle:
      return "handle allocation";
    case FaultKind::LockHandle:
      return "handle lock";
    case FaultKind::AcquireSuite:
      return "suite acquisition";
    case FaultKind::Checkout:
      return "parameter checkout";
  }
  return "?";
}

const char* NameOf(Step step) {
  switch (step) {
    case Step::GlobalSetup:
      return "GlobalSetup";
    case Step::ParamsSetup:
      return "ParamsSetup";
    case Step::SequenceSetup:
      return "SequenceSetup";
    case Step::UpdateParamsUi:
      return "UpdateParamsUi";
    case Step::ChangeChannel:
      return "ChangeChannel";
    case Step::ChangeHue:
      return "ChangeHue";
    case Step::Draw:
      return "Draw";
    case Step::Drag:
      return "Drag";
    case Step::SmartRender8:
      return "SmartRender8";
    case Step::SmartRender16:
      return "SmartRender16";
    case Step::SmartRender32:
      return "SmartRender32";
    case Step::Render8:
      return "Render8";
    case Step::SequenceFlatten:
      return "SequenceFlatten";
    case Step::SequenceResetup:
      return "SequenceResetup";
    case Step::RenderAfterResetup:
      return "RenderAfterResetup";
  }
  return "?";
}

FaultSession::FaultSession() {
  tintora::test::InstanceOptions options;
  options.depth = tintora::test::SetUpTo::Made;
  // One thread keeps the order of the plug-in's calls the same in every run.
  options.threads = 1;
  options.prepareHost = [](tintora::host::Host& host) {
    tintora::host::RegisterControlSuites(host.Suites());
  };
  loaded_.Open(options);
  // Without the plug-in there is nothing to sweep.
  if (loaded_.plugin == nullptr) std::abort();
  // The frames are made once and shared by every render of their depth, so SmartRender8, Render8
  // and RenderAfterResetup all write the same output.
  for (int32_t bits : Depths) {
    inputs_[DepthSlot(bits)] = MakeInputFrame(bits);
    outputs_[DepthSlot(bits)] = MakeOutputFrame(bits);
  }
  // One pixel is enough, as the drawing wants this world for the output's depth.
  tintora::host::OwnedWorld::Make(1, 1, tintora::host::PixelFormatForBits(8), drawWorld_);
}

FaultSession::~FaultSession() {
  TearDown();
}

// The control and the panel were built on the old instance, so they go before it does. The new
// instance is constructed before the assignment destroys the old one. The setup flags are left
// alone, so the caller must bring them up to date.
void FaultSession::MakeInstance() {
  control_.reset();
  panel_.reset();
  instance_ = std::make_unique<Instance>(host_, loaded_.plugin->Entry());
}

namespace {

FaultPoint PointOf(FaultKind kind) {
  switch (kind) {
    case FaultKind::NewHandle:
      return FaultPoint::NewHandle;
    case FaultKind::LockHandle:
      return FaultPoint::LockHandle;
    case FaultKind::AcquireSuite:
      return FaultPoint::AcquireSuite;
    // Checkout leaves the switch for the return below, which also gives the function a result for
    // a value outside the enumeration.
    case FaultKind::Checkout:
      break;
  }
  return FaultPoint::CheckoutParam;
}

}  // namespace

// Both handle kinds share one switchboard and are told apart by their fault point. The checkout
// board is reached through the current instance, so there must be one.
tintora::host::FaultSwitchboard& FaultSession::Board(FaultKind kind) {
  if (kind == FaultKind::AcquireSuite) return host_.Suites().Faults();
  if (kind == FaultKind::Checkout) return instance_->Params().Faults();
  return host_.Handles().Faults();
}

uint64_t FaultSession::Calls(FaultKind kind) {
  return Board(kind).Calls(PointOf(kind));
}

// k chooses the call that fails, and 0 means none, which is how Disarm clears a kind.
void FaultSession::Arm(FaultKind kind, uint64_t k) {
  // Only a checkout answers with the code; the other calls answer null or 13.
  Board(kind).Set(PointOf(kind), k, CheckoutFaultError);
}

void FaultSession::Disarm() {
  for (FaultKind kind : FaultKinds) Arm(kind, 0);
}

int32_t FaultSession::RenderAt(int32_t bits, bool smart, Outcome* outcome) {
  FrameRender frame;
  frame.input = inputs_[DepthSlot(bits)].record();
  frame.output = outputs_[DepthSlot(bits)].record();
  frame.path = smart ? RenderPath::Smart : RenderPath::Classic;
  *outcome = tintora::host::RenderFrameAt(*instance_, frame);
  return outcome->error;
}

// Performs one step and hands back the host's view of it. The edits need panel_, and Draw and Drag
// need control_, both of which exist only once ParamsSetup has succeeded.
Outcome FaultSession::Perform(Step step) {
  Outcome outcome;
  switch (step) {
    case Step::GlobalSetup:
      return instance_->Send(CmdGlobalSetup);
    case Step::ParamsSetup:
      return instance_->Send(CmdParamsSetup);
    case Step::SequenceSetup:
      return instance_->Send(CmdSequenceSetup);
    case Step::UpdateParamsUi:
      return instance_->Send(CmdUpdateParamsUi);
    case Step::ChangeChannel:
      return FromEdit(tintora::host::EditParam(*instance_, *panel_, ParamChannelControl, Reds));
    case Step::ChangeHue:
      // The hue travels as 16.16 fixed point, so 40 degrees is sent as 2621440, while the channel
      // above is a plain number.
      return FromEdit(
          tintora::host::EditParam(*instance_, *panel_, ParamMasterHue, HueDegrees << 16));
    case Step::Draw:
      return control_->Draw(drawWorld_.record()).outcome;
    case Step::Drag:
      return control_->DragHandle(DefaultReds, DraggedHandle, DragTarget).outcome;
    case Step::SmartRender8:
      RenderAt(8, true, &outcome);
      return outcome;
    case Step::SmartRender16:
      RenderAt(16, true, &outcome);
      return outcome;
    case Step::SmartRender32:
      RenderAt(32, true, &outcome);
      return outcome;
    case Step::Render8:
      RenderAt(8, false, &outcome);
      return outcome;
    case Step::SequenceFlatten:
      return instance_->Send(CmdSequenceFlatten);
    case Step::SequenceResetup:
      return instance_->Send(CmdSequenceResetup);
    case Step::RenderAfterResetup:
      // The same render as SmartRender8, but now after the sequence was flattened and set up
      // again.
      RenderAt(8, true, &outcome);
      return outcome;
  }
  return outcome;
}

// Relies on the steps being numbered without gaps in the order they are to run. A failing step
// does not stop the run unless it is one of the two setups that the later steps build on.
std::vector<StepResult> FaultSession::Run() {
  std::vector<StepResult> results;
  for (int s = int(Step::GlobalSetup); s <= int(Step::RenderAfterResetup); ++s) {
    StepResult result;
    result.step = Step(s);
    // Counts taken on both sides of the step show which calls belong to it: 4 before and 7 after
    // means calls 5 to 7 were made here.
    for (FaultKind kind : FaultKinds) result.callsBefore[int(kind)] = Calls(kind);
    const Outcome outcome = Perform(result.step);
    for (FaultKind kind : FaultKinds) result.callsAfter[int(kind)] = Calls(kind);
    result.error = outcome.error;
    result.showsMessage = outcome.ShowsMessage();
    result.message = outcome.message;
    result.locks = host_.Handles().OutstandingLocks();
    result.checkouts = instance_->Params().OutstandingCheckouts();
    result.suitesHeld = host_.Suites().Held();
    // Before ParamsSetup has succeeded there is no control, and the pen and path counts keep their
    // initial values.
    if (control_ != nullptr) {
      result.pens = control_->Kit().LivePens();
      result.paths = control_->Kit().LivePaths();
    }
    results.push_back(result);

    // The result is already stored, so a failed setup is the last entry in a shortened list.
    if (result.step == Step::GlobalSetup) {
      globalSetUp_ = result.error == 0;
      if (!globalSetUp_) break;
    }
    if (result.step == Step::ParamsSetup) {
      paramsSetUp_ = result.error == 0;
      if (!paramsSetUp_) break;
      panel_ = std::make_unique<ControlPanel>(*instance_);
      control_ = std::make_unique<ControlHost>(*instance_);
    }
  }
  return results;
}

// Redoes only what is missing, then renders, and returns the first error met or 0. After a failed
// global setup the parameters are missing too, so both parts run. It does not disarm anything
// itself.
int32_t FaultSession::RecoverAndRender(int32_t bits) {
  if (!globalSetUp_) {
    if (int32_t err = instance_->Send(CmdGlobalSetup).error) return err;
    globalSetUp_ = true;
  }
  if (!paramsSetUp_) {
    // The host drops an instance whose parameters could not be declared and
    // makes a new one.
    instance_->Close();
    MakeInstance();
    if (int32_t err = instance_->Send(CmdParamsSetup).error) return err;
    paramsSetUp_ = true;
    panel_ = std::make_unique<ControlPanel>(*instance_);
    control_ = std::make_unique<ControlHost>(*instance_);
  }
  // This asks the instance rather than a flag, so the sequence is set up whenever there is no
  // data, whichever step was to blame.
  if (instance_->SequenceData() == nullptr) {
    if (int32_t err = instance_->Send(CmdSequenceSetup).error) return err;
  }
  Outcome outcome;
  return RenderAt(bits, true, &outcome);
}

// The reference is to the session's own frame, which the next render at that depth writes to
// again.
const EffectWorld& FaultSession::Output(int32_t bits) {
  return *outputs_[DepthSlot(bits)].record();
}

// Runs once: the destructor calls it too, so a caller may tear down early and then read the
// counters. Faults are cleared first so that none strikes during the closing commands, and the
// control and panel go before the instance they were built on is closed. Global teardown is sent
// only if global setup succeeded.
void FaultSession::TearDown() {
  if (tornDown_) return;
  tornDown_ = true;
  Disarm();
  control_.reset();
  panel_.reset();
  instance_->Close();
  if (globalSetUp_) instance_->Send(CmdGlobalTeardown);
}

size_t FaultSession::LiveHandles() {
  return host_.Handles().LiveHandles();
}
// Still usable after TearDown, which closes the instance but does not delete it.
int64_t FaultSession::Checkouts() {
  return instance_->Params().OutstandingCheckouts();
}
int64_t FaultSession::SuitesHeld() {
  return host_.Suites().Held();
}
size_t FaultSession::StringTables() {
  return host_.Strings().RegisteredTables();
}
uint64_t FaultSession::Misuses() {
  return host_.Handles().Misuses();
}
