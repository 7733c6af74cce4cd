// Independent per-row work shared out over the processor's cores in bands of
// rows, on a pool of threads kept for the process; the call returns when
// every band is done, so every write a band makes is visible to the caller.
#pragma once

#include <cstdint>
#include <functional>

namespace tintora::host {

// Calls work(begin, end) for consecutive bands of at most `rowsPerBand` rows
// covering 0..rowCount, on up to one thread per core, the caller's included.
// A call made while another runs (from another thread) works on its caller
// alone. An exception from `work` ends the other bands and is thrown here.
void ForEachRowBand(int64_t rowCount, int64_t rowsPerBand,
                    const std::function<void(int64_t begin, int64_t end)>& work);

}  // namespace tintora::host
