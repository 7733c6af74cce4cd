/*
 * Unpacks a version word into its fields by shift and mask and turns them into text; for example,
 * 0x180E00 decodes to major 3, minor 0, bug-fix 1, stage 3 and build 0.
 */
#include "runtime/core/version_word.h"

namespace tintora::host {

Version DecodeVersionWord(uint32_t word) {
  return {(word >> 19) & 0x7F, (word >> 15) & 0xF, (word >> 11) & 0xF, (word >> 9) & 0x3,
          word & 0x1FF};
}

const char* StageName(uint32_t stage) {
  switch (stage) {
    case 0:
      return "development";
    case 1:
      return "alpha";
    case 2:
      return "beta";
    default:
      return "release";
  }
}

std::string DescribeVersion(const Version& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + " (bug-fix " +
         std::to_string(v.bugFix) + ", " + StageName(v.stage) + ", build " +
         std::to_string(v.build) + ")";
}

}  // namespace tintora::host
