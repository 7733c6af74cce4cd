/*
 * Turns a plug-in's array of key=text entries into a table held under a numeric reference, and
 * answers lookups by reference and index. Translations live apart from the tables and are
 * consulted at each lookup, so they may be set before or after a table is registered, and one key
 * shares its translation across tables. A single mutex guards the tables, the translations and the
 * reference counter.
 */
#include "runtime/core/strings.h"

#include <cstring>
#include <fstream>

#include "host/effect_interface.h"

namespace tintora::host {

namespace {

// A backslash followed by n becomes a newline, and before any other character it just yields that
// character. A lone backslash at the end is kept.
std::string Unescape(const std::string& text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      char next = text[++i];
      result += next == 'n' ? '\n' : next;
    } else {
      result += text[i];
    }
  }
  return result;
}

// Dropping "\r" lets files with CRLF line ends read the same as others.
std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

}  // namespace

int32_t StringService::Register(uint64_t* reference, int32_t format) {
  if (reference == nullptr) return ErrNullArgument;
  if (format != StringTableFormatKeyDefault) return ErrParameter;
  const auto* descriptor = reinterpret_cast<const HostStringTableDescriptor*>(*reference);
  if (descriptor == nullptr) return ErrNullArgument;
  if (descriptor->entries == nullptr || descriptor->count < 1 || descriptor->count > MaxEntries)
    return ErrParameter;

  // Built locally and stored only once complete, so a refused entry leaves nothing registered.
  Table table;
  table.name = descriptor->name != nullptr ? descriptor->name : "";
  // The count includes the end marker; a null text ends the table early.
  for (intptr_t i = 0; i + 1 < descriptor->count; ++i) {
    const char* text = descriptor->entries[i].text;
    if (text == nullptr) break;
    // The first '=' separates, so "a=b=c" has key "a" and text "b=c". Nothing is trimmed or
    // unescaped here, unlike in a translation file.
    const char* separator = std::strchr(text, '=');
    if (separator == nullptr) return ErrParameter;
    table.entries.push_back({std::string(text, separator), std::string(separator + 1)});
  }

  std::lock_guard<std::mutex> lock(mutex_);
  // References start at 1, so 0 never names a table.
  uint64_t id = nextReference_++;
  tables_.emplace(id, std::move(table));
  *reference = id;
  return 0;
}

const char* StringService::Get(uint64_t reference, int32_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = tables_.find(reference);
  if (it == tables_.end() || index < 0 || size_t(index) >= it->second.entries.size())
    return nullptr;
  // The pointer returned refers to the service's own string and is used after the lock is gone. It
  // holds until the table is released or, for a translated key, its translation changes; adding
  // other tables or keys does not move it.
  const Entry& entry = it->second.entries[size_t(index)];
  auto translated = translations_.find(entry.key);
  return translated != translations_.end() ? translated->second.c_str() : entry.text.c_str();
}

int32_t StringService::Release(uint64_t* reference) {
  if (reference == nullptr) return ErrNullArgument;
  std::lock_guard<std::mutex> lock(mutex_);
  // Since a successful release zeroes the caller's reference, releasing the same variable twice
  // gives ErrParameter.
  if (tables_.erase(*reference) == 0) return ErrParameter;
  *reference = 0;
  return 0;
}

bool StringService::LoadTranslations(const std::string& path, std::string* error) {
  std::ifstream file(path);
  if (!file) {
    if (error != nullptr) *error = path + ": cannot open the translation file";
    return false;
  }
  // Gathered apart from translations_, so a bad line discards the whole file; of duplicate keys
  // the last wins.
  std::map<std::string, std::string> loaded;
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    size_t separator = trimmed.find('=');
    if (separator == std::string::npos || separator == 0) {
      if (error != nullptr) *error = path + ":" + std::to_string(number) + ": expected key=text";
      return false;
    }
    loaded[Trim(trimmed.substr(0, separator))] = Unescape(Trim(trimmed.substr(separator + 1)));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // A key translated again gets a new text: a pointer handed out for it
  // before no longer holds. Translations are loaded before commands run.
  for (auto& [key, text] : loaded) translations_[key] = std::move(text);
  return true;
}

void StringService::SetTranslation(const std::string& key, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  translations_[key] = text;
}

size_t StringService::RegisteredTables() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tables_.size();
}

std::vector<std::string> StringService::Keys(uint64_t reference) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> keys;
  auto it = tables_.find(reference);
  if (it == tables_.end()) return keys;
  for (const Entry& entry : it->second.entries) keys.push_back(entry.key);
  return keys;
}

}  // namespace tintora::host
