// A host with the real plug-in loaded and one instance of the effect.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/effect_params.h"
#include "runtime/core/host.h"
#include "runtime/core/instance.h"
#include "runtime/core/plugin_library.h"

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    plugin = tintora::host::PluginLibrary::Load(TINTORA_PLUGIN_PATH, &error);
    ASSERT_NE(plugin, nullptr) << error;
    instance = std::make_unique<tintora::host::Instance>(host, plugin->Entry());
  }

  // The string reference the plug-in keeps in its global block.
  uint64_t StringReference() {
    HostHandle global = host.GlobalData(plugin->Entry());
    return global != nullptr ? *static_cast<uint64_t*>(*global) : 0;
  }

  tintora::host::Host host;
  std::unique_ptr<tintora::host::PluginLibrary> plugin;
  std::unique_ptr<tintora::host::Instance> instance;
};
