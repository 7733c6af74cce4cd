// The built plug-in loaded into a host of the test's own, with instances of
// the effect set up as far as a test asks; closing gives everything back and
// checks that the plug-in left nothing behind.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runtime/core/host.h"
#include "runtime/core/instance.h"
#include "runtime/core/plugin_library.h"

namespace tintora::test {

// How far a new instance is brought: only made (the test sends every
// command itself), after the plug-in's GlobalSetup, after ParamsSetup, or
// after SequenceSetup, ready to render.
enum class SetUpTo { Made, GlobalSetup, Params, Sequence };

struct InstanceOptions {
  SetUpTo depth = SetUpTo::Sequence;
  // Called on the host before the first instance is made, for suites an
  // area adds (the panel's and the control's).
  void (*prepareHost)(tintora::host::Host&) = nullptr;
  // Threads the host spreads a render's rows over; 0 keeps the host's own.
  int threads = 0;
  // Close expects every command to succeed and no handle, lock, checkout,
  // suite or misuse left over; off where a test leaves the plug-in mid-way.
  bool checkClean = true;
};

// Members are public: a test drives the host and the instance directly.
class PluginInstance {
 public:
  PluginInstance() = default;
  explicit PluginInstance(const InstanceOptions& options) { Open(options); }
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;
  ~PluginInstance() { Close(); }

  // Loads the plug-in and makes the first instance (fatal failures on error).
  void Open(const InstanceOptions& options);
  // Another instance in the same host, set up as deep as the first one
  // (the plug-in's global set-up is not repeated); null on failure.
  tintora::host::Instance* AddInstance();
  // Closes every instance, then the global teardown if it ran; idempotent.
  void Close();

  InstanceOptions options;
  tintora::host::Host host;
  std::unique_ptr<tintora::host::PluginLibrary> plugin;
  std::unique_ptr<tintora::host::Instance> instance;
  std::vector<std::unique_ptr<tintora::host::Instance>> others;
};

// A GoogleTest fixture holding one PluginInstance; an area's fixture derives
// from it and gives its options to the constructor.
class PluginInstanceTest : public ::testing::Test, public PluginInstance {
 protected:
  explicit PluginInstanceTest(const InstanceOptions& options = {}) : options_(options) {}
  void SetUp() override { Open(options_); }
  void TearDown() override { Close(); }

 private:
  InstanceOptions options_;
};

}  // namespace tintora::test
