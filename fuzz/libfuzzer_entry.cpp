// The libFuzzer entry of one fuzzer program; TINTORA_FUZZ_TARGET names the
// target function it runs.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tintora::fuzz::TINTORA_FUZZ_TARGET(data, size);
}
