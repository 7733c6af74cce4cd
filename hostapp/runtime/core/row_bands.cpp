#include "runtime/core/row_bands.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

#include "runtime/core/thread_pool.h"

namespace tintora::host {
namespace {

struct BandRun {
  int64_t rowCount;
  int64_t rowsPerBand;
  int64_t bands;
  const std::function<void(int64_t begin, int64_t end)>* work;
  std::atomic<int64_t> next{0};
  std::mutex failureMutex;
  std::exception_ptr failure;
};

void RunBands(void* context, bool) {
  auto& run = *static_cast<BandRun*>(context);
  try {
    for (int64_t band = run.next++; band < run.bands; band = run.next++) {
      const int64_t begin = band * run.rowsPerBand;
      (*run.work)(begin, std::min(begin + run.rowsPerBand, run.rowCount));
    }
  } catch (...) {
    // The first failure ends the remaining bands and reaches the caller.
    run.next = run.bands;
    const std::lock_guard<std::mutex> lock(run.failureMutex);
    if (!run.failure) run.failure = std::current_exception();
  }
}

// Made once, on first use, and kept for the process: a frame's conversions
// come many times a second.
ThreadPool& BandPool() {
  static ThreadPool pool(0);
  return pool;
}

}  // namespace

void ForEachRowBand(int64_t rowCount, int64_t rowsPerBand,
                    const std::function<void(int64_t begin, int64_t end)>& work) {
  if (rowCount <= 0) return;
  BandRun run;
  run.rowCount = rowCount;
  run.rowsPerBand = std::max<int64_t>(rowsPerBand, 1);
  run.bands = (rowCount + run.rowsPerBand - 1) / run.rowsPerBand;
  run.work = &work;
  if (run.bands == 1) {
    RunBands(&run, true);
  } else {
    BandPool().RunOnAll(RunBands, &run);
  }
  if (run.failure) std::rethrow_exception(run.failure);
}

}  // namespace tintora::host
