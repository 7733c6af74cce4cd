// A plug-in library loaded from a file, with the registration it gave.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/effect_interface.h"

namespace tintora::host {

// What the plug-in told the host through its registration callback.
struct Registration {
  std::string displayNameKey;
  std::string matchName;
  std::string categoryKey;
  std::string entryPointName;
  int32_t kind = 0;
  int32_t majorCode = 0;
  int32_t minorCode = 0;
  int32_t reserved = 0;
  int32_t calls = 0;  // how many entries the plug-in registered
};

// The text after "=" of a "key=default" text, or the whole text.
std::string DisplayText(const std::string& keyed);

constexpr const char* TintoraMatchName = "ZOVA TINTORA";

class PluginLibrary {
 public:
  // Loads the library, asks it for its registration and resolves the entry
  // point it names. Null with a message naming the file on failure.
  static std::unique_ptr<PluginLibrary> Load(const std::string& path, std::string* error,
                                             const std::string& matchName = TintoraMatchName);
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;
  ~PluginLibrary();

  const std::string& Path() const { return path_; }
  const Registration& GetRegistration() const { return registration_; }
  EffectMainFn Entry() const { return entry_; }

 private:
  PluginLibrary() = default;

  std::string path_;
  void* library_ = nullptr;
  Registration registration_;
  EffectMainFn entry_ = nullptr;
};

}  // namespace tintora::host
