/*
 * Splits rows into bands that the caller and its helper threads claim one at a time from a shared
 * atomic counter, so a slow band does not hold up the others. The work must tolerate running on
 * several threads at once.
 */
#include "runtime/row_bands.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tintora::host {

void ForEachRowBand(int64_t rowCount, int64_t rowsPerBand,
                    const std::function<void(int64_t begin, int64_t end)>& work) {
  if (rowCount <= 0) return;
  rowsPerBand = std::max<int64_t>(rowsPerBand, 1);
  // Rounds up: 10 rows in bands of 4 make 3 bands, the last covering 8..10.
  const int64_t bands = (rowCount + rowsPerBand - 1) / rowsPerBand;
  std::atomic<int64_t> next{0};
  std::mutex failureMutex;
  std::exception_ptr failure;
  auto runBands = [&] {
    try {
      for (int64_t band = next++; band < bands; band = next++) {
        const int64_t begin = band * rowsPerBand;
        work(begin, std::min(begin + rowsPerBand, rowCount));
      }
    } catch (...) {
      // The first failure ends the remaining bands and reaches the caller.
      next = bands;
      const std::lock_guard<std::mutex> lock(failureMutex);
      if (!failure) failure = std::current_exception();
    }
  };
  const int64_t cores = std::max<int64_t>(std::thread::hardware_concurrency(), 1);
  std::vector<std::thread> helpers;
  try {
    // Counting from 1 leaves a share for the caller: 3 bands on 8 cores start 2 helpers.
    for (int64_t i = 1; i < std::min(cores, bands); ++i) helpers.emplace_back(runBands);
  } catch (const std::system_error&) {
    // Fewer threads than asked for only makes the work slower.
  }
  runBands();
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tintora::host
