/*
 * Loads the plug-in into the test's host, brings instances up to the chosen depth and takes them
 * down again. Global set-up is sent once, from Open, while the steps that belong to an instance
 * are shared with AddInstance. Close runs the other way: instances first, global teardown last,
 * then the leak checks.
 */
#include "test_support/plugin_instance.h"

#include <string>

namespace tintora::test {
namespace {

void SetUp(tintora::host::Instance& instance, SetUpTo depth) {
  // Depths are compared by their order in the enum, so Sequence also runs the Params step.
  if (depth >= SetUpTo::Params) {
    ASSERT_EQ(instance.Send(CmdParamsSetup).error, 0);
  }
  if (depth >= SetUpTo::Sequence) {
    ASSERT_EQ(instance.Send(CmdSequenceSetup).error, 0);
  }
}

}  // namespace

void PluginInstance::Open(const InstanceOptions& given) {
  options = given;
  std::string error;
  plugin = tintora::host::PluginLibrary::Load(TINTORA_PLUGIN_PATH, &error);
  ASSERT_NE(plugin, nullptr) << error;
  if (options.prepareHost != nullptr) options.prepareHost(host);
  if (options.threads > 0) host.SetThreadCount(options.threads);
  instance = std::make_unique<tintora::host::Instance>(host, plugin->Entry());
  if (options.depth >= SetUpTo::GlobalSetup) {
    ASSERT_EQ(instance->Send(CmdGlobalSetup).error, 0);
  }
  SetUp(*instance, options.depth);
}

tintora::host::Instance* PluginInstance::AddInstance() {
  if (plugin == nullptr) return nullptr;
  others.push_back(std::make_unique<tintora::host::Instance>(host, plugin->Entry()));
  SetUp(*others.back(), options.depth);
  // The list keeps ownership; the pointer stays good until Close, even as more instances are
  // added.
  return others.back().get();
}

void PluginInstance::Close() {
  if (instance == nullptr) return;
  // A test that sends its own commands closes what it opened.
  if (options.depth == SetUpTo::Made) {
    others.clear();
    instance.reset();
    return;
  }
  // Every instance is closed before the checks, so that one failing does
  // not leave the others open.
  int64_t checkouts = instance->Params().OutstandingCheckouts();
  int32_t closeErrors = 0;
  for (auto& other : others) {
    checkouts += other->Params().OutstandingCheckouts();
    if (other->Close().error != 0) ++closeErrors;
  }
  if (instance->Close().error != 0) ++closeErrors;
  const int32_t tornDown = instance->Send(CmdGlobalTeardown).error;
  if (options.checkClean) {
    EXPECT_EQ(checkouts, 0);
    EXPECT_EQ(closeErrors, 0);
    EXPECT_EQ(tornDown, 0);
    EXPECT_EQ(host.Handles().LiveHandles(), 0u);
    EXPECT_EQ(host.Handles().OutstandingLocks(), 0);
    EXPECT_EQ(host.Handles().Misuses(), 0u);
    EXPECT_EQ(host.Suites().Held(), 0);
  }
  others.clear();
  instance.reset();
}

}  // namespace tintora::test
