/*
 * Keeps the library-wide data in one host handle whose block holds a single value, the reference
 * the host gave for the string table. GlobalSetup registers the table, allocates the block and
 * publishes the handle; About then looks its text up through that reference and falls back on the
 * built-in text without it. GlobalTeardown reads the reference out of the block, so it ends the
 * registration before it disposes of the handle.
 */
#include "shell/global_data.h"

#include <cstring>

#include "plugin_base/global_block.h"
#include "plugin_base/string_table.h"
#include "tintora_version.h"

// The shifts leave major 3 and minor 0 of the word, so a version bump that forgets the word stops
// the build.
static_assert((EffectVersionWord >> 19 & 0x7F) == tintora::VersionMajor &&
                  (EffectVersionWord >> 15 & 0xF) == tintora::VersionMinor,
              "EffectVersionWord must carry project(VERSION) of CMakeLists.txt");

namespace {

constexpr const char* SetupFailedText = "Tintora could not be initialized.";

// The about text is used as a format with two long arguments. A translation
// that asks for anything else would make the host read arguments that were
// never passed, so such a text gives way to the built-in one.
bool IsAboutFormat(const char* text) {
  // "%ld.%ld" counts two directives and passes, "100%%" counts none, and "%d" or a lone percent
  // sign at the end is refused.
  int directives = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      ++p;
    } else if (std::strncmp(p, "%ld", 3) == 0) {
      ++directives;
      p += 2;
    } else {
      return false;
    }
  }
  return directives <= 2;
}

}  // namespace

int32_t About(HostInput* in, HostOutput* out) {
  const char* text = nullptr;
  uint64_t reference = 0;
  if (ReadStringReference(in->globalData, &reference) && in->getString != nullptr)
    text = in->getString(reference, StrAboutText, 0, 0);
  if (text == nullptr || !IsAboutFormat(text)) text = DefaultTableText(StrAboutText);
  if (in->utils != nullptr && in->utils->formatMessage != nullptr)
    in->utils->formatMessage(out->message, text, tintora::VersionMajor, tintora::VersionMinor);
  return 0;
}

int32_t GlobalSetup(HostInput* in, HostOutput* out) {
  HostUtilCallbacks* utils = in->utils;
  uint64_t reference = reinterpret_cast<uintptr_t>(StringTableAddress);
  bool registered = false;
  // Stays in force when the host has no registerStrings, so setup then fails before it asks for a
  // handle.
  int32_t err = ErrHostService;
  if (in->registerStrings != nullptr) {
    err = in->registerStrings(&reference, StringTableFormatKeyDefault);
    registered = err == 0;
  }

  HostHandle handle = nullptr;
  if (err == 0) {
    handle = utils != nullptr && utils->newHandle != nullptr ? utils->newHandle(sizeof(uint64_t))
                                                             : nullptr;
    if (handle == nullptr || *handle == nullptr) {
      // A handle without memory behind it still has to be given back.
      if (handle != nullptr) utils->disposeHandle(handle);
      err = ErrOutOfMemory;
    } else {
      *GlobalBlock(handle) = 0;
    }
  }

  if (err != 0) {
    // A registration that failed holds nothing the host could release.
    if (registered && reference != 0 && in->releaseStrings != nullptr)
      in->releaseStrings(&reference);
    out->flags |= OutFlagShowMessage;
    if (utils != nullptr && utils->copyText != nullptr)
      utils->copyText(out->message, SetupFailedText);
    return err;
  }

  *GlobalBlock(handle) = reference;
  // Both structures get the handle only after every step has succeeded, so the failure path above
  // never leaves them pointing at a disposed block.
  out->globalData = handle;
  in->globalData = handle;
  out->flags |= EffectCapabilityFlags;
  out->flags2 |= EffectCapabilityFlags2;
  out->version = EffectVersionWord;
  return 0;
}

int32_t GlobalTeardown(HostInput* in, HostOutput* out) {
  uint64_t reference = 0;
  if (ReadStringReference(in->globalData, &reference)) {
    if (in->releaseStrings != nullptr) in->releaseStrings(&reference);
    if (uint64_t* block = GlobalBlock(out->globalData)) *block = 0;
    if (in->utils != nullptr && in->utils->disposeHandle != nullptr)
      in->utils->disposeHandle(in->globalData);
  }
  out->globalData = nullptr;
  in->globalData = nullptr;
  return 0;
}
