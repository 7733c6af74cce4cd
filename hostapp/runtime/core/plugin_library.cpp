/*
 * Loads a plug-in in stages: check the file, open the library, run its registration function, then
 * resolve the entry point that registration named. The registration function reports entries
 * through CollectEntry, which fills a Collector on Load's stack. The library handle belongs to the
 * PluginLibrary from the moment it opens, so a failure at a later stage closes it when the
 * unique_ptr goes.
 */
#include "runtime/core/plugin_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace tintora::host {

namespace {

std::string Text(const char* text) {
  return text != nullptr ? text : "";
}

// Keeps the first entry whose match name is the one the host looks for.
struct Collector {
  std::string wanted;
  Registration found;
  int32_t calls = 0;
};

// Answers 0 for entries it skips as well as the one it keeps, and counts them all. An empty
// found.matchName means nothing has been kept yet, so a later duplicate does not replace the first
// match. Text copies the strings, turning null into empty.
int32_t CollectEntry(void* hostData, const char* displayNameKey, const char* matchName,
                     const char* categoryKey, const char* entryPointName, int32_t kind,
                     int32_t majorCode, int32_t minorCode, int32_t reserved) {
  auto* collector = static_cast<Collector*>(hostData);
  ++collector->calls;
  if (!collector->found.matchName.empty() || Text(matchName) != collector->wanted) return 0;
  collector->found = {Text(displayNameKey),
                      Text(matchName),
                      Text(categoryKey),
                      Text(entryPointName),
                      kind,
                      majorCode,
                      minorCode,
                      reserved,
                      0};
  return 0;
}

}  // namespace

std::string DisplayText(const std::string& keyed) {
  // Splits at the first "=" only: "a=b=c" gives "b=c", and "a=" gives an empty text.
  size_t separator = keyed.find('=');
  return separator == std::string::npos ? keyed : keyed.substr(separator + 1);
}

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string* error,
                                                   const std::string& matchName) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = path + ": " + why;
    return nullptr;
  };
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return fail("no such plug-in file");
  if (!S_ISREG(info.st_mode)) return fail("not a plug-in file");

  std::unique_ptr<PluginLibrary> plugin(new PluginLibrary());
  plugin->path_ = path;
  // RTLD_LOCAL: two plug-ins never see each other's symbols.
  plugin->library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (plugin->library_ == nullptr) return fail(std::string("cannot load: ") + Text(dlerror()));

  auto registrationFn =
      reinterpret_cast<PluginDataEntryFn>(dlsym(plugin->library_, TINTORA_REGISTRATION_NAME));
  if (registrationFn == nullptr)
    return fail(std::string("does not export ") + TINTORA_REGISTRATION_NAME);

  Collector collector;
  collector.wanted = matchName;
  int32_t err = registrationFn(&collector, CollectEntry);
  if (err != 0) return fail("registration failed with error " + std::to_string(err));
  if (collector.found.matchName.empty())
    return fail("registers no effect with the match name \"" + matchName + "\"");
  plugin->registration_ = collector.found;
  // The kept entry was stored with 0 calls; the total is known only once registration has
  // returned.
  plugin->registration_.calls = collector.calls;

  const std::string& entryName = plugin->registration_.entryPointName;
  // This pointer leads into the loaded library, so it must not be called after the PluginLibrary
  // is destroyed.
  plugin->entry_ = reinterpret_cast<EffectMainFn>(dlsym(plugin->library_, entryName.c_str()));
  if (plugin->entry_ == nullptr)
    return fail("does not export the entry point \"" + entryName + "\" it registered");
  return plugin;
}

PluginLibrary::~PluginLibrary() {
  // Null when Load failed at dlopen, leaving nothing to close.
  if (library_ != nullptr) dlclose(library_);
}

}  // namespace tintora::host
