/*
 * Reaches the block by one dereference of the handle; for a null handle or block, `*reference`
 * stays untouched.
 */
#include "plugin_base/global_block.h"

uint64_t* GlobalBlock(HostHandle globalData) {
  return globalData != nullptr ? static_cast<uint64_t*>(*globalData) : nullptr;
}

bool ReadStringReference(HostHandle globalData, uint64_t* reference) {
  const uint64_t* block = GlobalBlock(globalData);
  if (block == nullptr) return false;
  *reference = *block;
  return true;
}
