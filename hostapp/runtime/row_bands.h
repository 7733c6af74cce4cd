// Independent per-row work shared out over the processor's cores in bands of
// rows, on threads made for the call and joined before it returns (so every
// write a band makes is visible to the caller, and to the race checker).
#pragma once

#include <cstdint>
#include <functional>

namespace tintora::host {

// Calls work(begin, end) for consecutive bands of at most `rowsPerBand` rows
// covering 0..rowCount, on up to one thread per core, the caller's included.
void ForEachRowBand(int64_t rowCount, int64_t rowsPerBand,
                    const std::function<void(int64_t begin, int64_t end)>& work);

}  // namespace tintora::host
