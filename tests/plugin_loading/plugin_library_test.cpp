/*
 * Checks how a plug-in file is opened and its registration read. PluginLibrary loads the library,
 * calls its exported PluginDataEntryFunction with a callback and keeps what the callback received.
 * One test loads the built plug-in, one calls the exported function by hand, and one gives Load
 * inputs that must fail with a null result and a message.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <string>

#include "runtime/core/plugin_library.h"

namespace {

using tintora::host::PluginLibrary;

TEST(PluginLibrary, KeepsTheRegistrationOfTheRealPlugin) {
  std::string error;
  auto plugin = PluginLibrary::Load(TINTORA_PLUGIN_PATH, &error);
  ASSERT_NE(plugin, nullptr) << error;
  const tintora::host::Registration& reg = plugin->GetRegistration();
  EXPECT_EQ(reg.calls, 1);
  // The match name has a space, while the string table's name has an underscore; the two are not
  // interchangeable.
  EXPECT_EQ(reg.matchName, "ZOVA TINTORA");
  EXPECT_EQ(tintora::host::DisplayText(reg.displayNameKey), "Tintora");
  EXPECT_EQ(tintora::host::DisplayText(reg.categoryKey), "Color Correction");
  EXPECT_EQ(reg.entryPointName, "EffectMainExtra");
  EXPECT_EQ(reg.kind, 0x65464B54);
  EXPECT_EQ(reg.majorCode, 13);
  EXPECT_EQ(reg.minorCode, 28);
  EXPECT_NE(plugin->Entry(), nullptr);
}

int32_t Refuse(void*, const char*, const char*, const char*, const char*, int32_t, int32_t, int32_t,
               int32_t) {
  // A value the plug-in would not produce by itself, so finding it in the result shows that it was
  // passed through.
  return 7;
}

TEST(PluginLibrary, RegistrationReturnsTheCallbacksResult) {
  void* library = dlopen(TINTORA_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr);
  auto entry = reinterpret_cast<PluginDataEntryFn>(dlsym(library, "PluginDataEntryFunction"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(nullptr, Refuse), 7);
  dlclose(library);
}

TEST(PluginLibrary, FailuresNameTheFile) {
  std::string notALibrary = ::testing::TempDir() + "tintora_not_a_plugin.plugin";
  std::ofstream(notALibrary) << "not a library";
  struct Case {
    std::string path;
    std::string matchName;
    std::string says;
  };
  // Each case gets one step further than the one before: no file, a folder, a file that is no
  // library, a library without the export, and a plug-in with another match name.
  const Case cases[] = {
      {"/nonexistent/tintora.plugin", "ZOVA TINTORA", "no such plug-in file"},
      {::testing::TempDir(), "ZOVA TINTORA", "not a plug-in file"},
      {notALibrary, "ZOVA TINTORA", "cannot load"},
      {"/lib/x86_64-linux-gnu/libm.so.6", "ZOVA TINTORA",
       "does not export PluginDataEntryFunction"},
      {TINTORA_PLUGIN_PATH, "SOMETHING ELSE", "registers no effect with the match name"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(PluginLibrary::Load(c.path, &error, c.matchName), nullptr) << c.path;
    EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  std::remove(notALibrary.c_str());
}

}  // namespace
