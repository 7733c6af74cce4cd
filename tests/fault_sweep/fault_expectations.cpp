#include "fault_expectations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the host sees: the error, and the message shown with it (null: none
// shown; empty: the message flag without a text).
struct Answer {
  int32_t error;
  const char* message;
};

constexpr const char* BadValue = "Bad parameter value";
constexpr const char* NoSuite = "Not able to acquire Kelda Suite.";
constexpr const char* NotInitialized = "Tintora could not be initialized.";
constexpr const char* FlagOnly = "";

bool IsRender(Step step) {
  return step == Step::SmartRender8 || step == Step::SmartRender16 || step == Step::SmartRender32 ||
         step == Step::Render8 || step == Step::RenderAfterResetup;
}

bool IsPanelOrControl(Step step) {
  return step == Step::UpdateParamsUi || step == Step::ChangeChannel || step == Step::ChangeHue ||
         step == Step::Draw || step == Step::Drag;
}

bool IsSequenceSetup(Step step) {
  return step == Step::SequenceSetup || step == Step::SequenceResetup;
}

// The answers a step may give when one call of `kind` inside it fails.
// Panel and control commands hand the plug-in a copy of the "Channel Range"
// value, so they also answer as a failed copy does (3 for a lock, 4 for a
// new value that cannot be made).
std::vector<Answer> Expected(FaultKind kind, Step step) {
  switch (kind) {
    case FaultKind::NewHandle:
      if (step == Step::GlobalSetup) return {{ErrOutOfMemory, NotInitialized}};
      if (IsSequenceSetup(step)) return {{ErrOutOfMemory, FlagOnly}};
      if (step == Step::ParamsSetup || IsPanelOrControl(step)) return {{ErrOutOfMemory, BadValue}};
      return {};
    case FaultKind::LockHandle:
      if (IsSequenceSetup(step)) return {{ErrOutOfMemory, FlagOnly}};
      if (IsRender(step)) return {{ErrParameter, BadValue}};
      if (step == Step::ParamsSetup || IsPanelOrControl(step))
        return {{ErrOutOfMemory, BadValue}, {ErrParameter, BadValue}};
      return {};
    case FaultKind::AcquireSuite:
      if (step == Step::SmartRender32)
        return {{ErrHostService, NoSuite}, {ErrMissingSuite, nullptr}};
      if (IsRender(step) || step == Step::Draw) return {{ErrHostService, NoSuite}};
      // The sliders' names and values are not vital; the greying of the
      // colourise controls is the command's result.
      if (step == Step::UpdateParamsUi || step == Step::ChangeChannel || step == Step::ChangeHue)
        return {{0, BadValue}, {ErrHostService, BadValue}};
      return {};
    case FaultKind::Checkout:
      if (IsRender(step) || step == Step::Draw) return {{CheckoutFaultError, nullptr}};
      return {};
  }
  return {};
}

std::string Describe(int32_t error, const char* message) {
  return std::to_string(error) +
         (message == nullptr ? " (no message)" : " '" + std::string(message) + "'");
}

}  // namespace

void CheckFaultedStep(FaultKind kind, const StepResult& r) {
  const std::vector<Answer> expected = Expected(kind, r.step);
  const std::string got = Describe(r.error, r.showsMessage ? r.message.c_str() : nullptr);
  std::string allowed;
  for (const Answer& a : expected) {
    allowed += " " + Describe(a.error, a.message);
    const bool messageMatches =
        a.message == nullptr ? !r.showsMessage : r.showsMessage && r.message == a.message;
    if (r.error == a.error && messageMatches) return;
  }
  ADD_FAILURE() << "answered " << got << "; expected one of:"
                << (allowed.empty() ? " (no call of this kind here)" : allowed);
}
