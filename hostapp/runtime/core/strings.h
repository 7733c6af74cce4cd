// The host's private string service: tables of "key=default text" entries
// that a plug-in registers, with translations that replace default texts.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tintora::host {

class StringService {
 public:
  // Reads the table whose descriptor address *reference holds, and replaces
  // *reference by the table's reference. 0, or 3 for a format other than the
  // key=default list or a table that cannot be read, 514 for a null argument.
  int32_t Register(uint64_t* reference, int32_t format);
  // The display text of entry `index`: its translation, else its default
  // text. Null for an unknown reference or index.
  const char* Get(uint64_t reference, int32_t index) const;
  // Forgets the table and clears *reference; 3 for an unknown reference.
  int32_t Release(uint64_t* reference);

  // Loads "key=text" lines: spaces around key and text are dropped, "#"
  // starts a comment line, "\n" and "\\" are escapes.
  // Returns false with a message naming the file and line on failure, leaving
  // the earlier translations in place.
  bool LoadTranslations(const std::string& path, std::string* error);
  void SetTranslation(const std::string& key, const std::string& text);

  size_t RegisteredTables() const;
  // Keys of a registered table, in entry order (empty for an unknown one).
  std::vector<std::string> Keys(uint64_t reference) const;

  // Entries a table may have at most; a longer one is refused as unreadable.
  static constexpr intptr_t MaxEntries = 65536;

 private:
  struct Entry {
    std::string key;
    std::string text;
  };
  struct Table {
    std::string name;
    std::vector<Entry> entries;
  };

  mutable std::mutex mutex_;
  std::map<uint64_t, Table> tables_;
  std::map<std::string, std::string> translations_;
  uint64_t nextReference_ = 1;
};

}  // namespace tintora::host
