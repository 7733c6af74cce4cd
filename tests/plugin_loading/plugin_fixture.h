// A host with the real plug-in loaded and one instance of the effect, to
// which the test sends every command itself.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "host/effect_params.h"
#include "test_support/plugin_instance.h"

class PluginTest : public tintora::test::PluginInstanceTest {
 protected:
  PluginTest() : PluginInstanceTest({tintora::test::SetUpTo::Made}) {}

  // The string reference the plug-in keeps in its global block.
  uint64_t StringReference() {
    HostHandle global = host.GlobalData(plugin->Entry());
    return global != nullptr ? *static_cast<uint64_t*>(*global) : 0;
  }
};
