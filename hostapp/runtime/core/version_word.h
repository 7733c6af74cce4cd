// The host's packed version word: bits 19-25 major, 15-18 minor, 11-14
// bug-fix, 9-10 stage (0 development, 1 alpha, 2 beta, 3 release), 0-8 build.
#pragma once

#include <cstdint>
#include <string>

namespace tintora::host {

struct Version {
  uint32_t major;
  uint32_t minor;
  uint32_t bugFix;
  uint32_t stage;
  uint32_t build;
};

Version DecodeVersionWord(uint32_t word);
const char* StageName(uint32_t stage);
// "3.0 (bug-fix 1, release, build 0)".
std::string DescribeVersion(const Version& version);

}  // namespace tintora::host
