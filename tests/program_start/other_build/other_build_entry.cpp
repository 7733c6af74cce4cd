// A files library of another build: the entry is there, its table says
// another version, and none of its runs may be called.
#include "file_commands.h"

extern "C" __attribute__((visibility("default"))) const tintora::cli::FileCommands*
tintora_file_commands() {
  static const tintora::cli::FileCommands table{"0.0", nullptr, nullptr, nullptr};
  return &table;
}
