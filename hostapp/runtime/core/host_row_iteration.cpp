/*
 * Runs a per-pixel kernel over an area by cutting its rows into chunks that threads claim from a
 * shared counter. Iterate checks both worlds, fills a RowJob on its stack and has RunRows work
 * through it, on the pool or on the caller alone. The first kernel error is kept in the job and
 * stops the other threads at their next row. The C entry points only choose a RowIterator through
 * the installed lookup and forward to it.
 */
#include "runtime/core/host_row_iteration.h"

#include <algorithm>

#include "runtime/core/row_stages.h"
#include "runtime/core/world.h"

namespace tintora::host {
namespace {

// Rows are handed out in chunks of about this many destination bytes, small
// enough for the chunk to stay in cache and to share work out evenly.
constexpr int64_t ChunkTargetBytes = 64 * 1024;
// Each thread should get at least this many chunks to even out the finish.
constexpr int32_t ChunksPerThread = 4;
// Progress is reported at whole percents, which bounds the callbacks however many chunks there
// are.
constexpr int32_t ProgressSteps = 100;

// Left without a body, so a pixel type lacking a specialisation does not build.
template <class Pixel>
constexpr int32_t BitsOf();
template <>
constexpr int32_t BitsOf<Pixel8>() {
  return 8;
}
template <>
constexpr int32_t BitsOf<Pixel16>() {
  return 16;
}
template <>
constexpr int32_t BitsOf<PixelFloat>() {
  return 32;
}

// Checks that the area lies inside the world, so that RunRows can index without bounds tests. An
// empty area passes.
int32_t CheckWorld(const EffectWorld& world, int32_t bits, const EffectRect& area) {
  if (BitsPerChannelOf(world.pixelFormat) != bits) return ErrParameter;
  if (world.width < 0 || world.height < 0) return ErrParameter;
  // Multiplied in 64 bits, since a large width times the pixel size could overflow 32.
  if (world.rowBytes < int64_t{world.width} * PixelBytesOf(world.pixelFormat)) {
    return ErrParameter;
  }
  if (area.left < 0 || area.top < 0 || area.left > area.right || area.top > area.bottom ||
      area.right > world.width || area.bottom > world.height) {
    return ErrParameter;
  }
  return ErrNone;
}

// One pass as all its threads see it. The plain fields are set before the threads start and only
// read afterwards, except the two caller-only ones; whatever several threads write is atomic.
template <class Pixel>
struct RowJob {
  int32_t (*kernel)(void*, int32_t, int32_t, Pixel*, Pixel*);
  void* refcon;
  uint8_t* sourceData;
  int64_t sourceRowBytes;
  uint8_t* destinationData;
  int64_t destinationRowBytes;
  int32_t left;
  int32_t right;
  int32_t top;
  int32_t rows;
  int32_t rowsPerChunk;
  int32_t chunks;
  const RowStages* stages;  // null when the host converts nothing in the pass

  ProgressFn progress;
  void* progressUser;
  int32_t progressBase;
  int32_t progressFinal;
  // Starts at -1 so that step 0 can still be reported once.
  int32_t lastStep = -1;          // caller thread only
  int32_t lastReportedRows = -1;  // caller thread only

  std::atomic<int32_t> nextChunk{0};
  std::atomic<int32_t> rowsDone{0};
  std::atomic<int32_t> error{0};
};

// Calls back only when a new percent is reached. With 1000 rows, 16 done is step 1, and the next
// call waits for 20. For a base of 200 and a final of 300, those 16 rows give 200 + 100 * 16 /
// 1000 = 201. An empty job counts as complete and reports progressFinal.
template <class Pixel>
void ReportProgress(RowJob<Pixel>& job, int32_t rowsDone) {
  const int32_t step = job.rows == 0
                           ? ProgressSteps
                           : static_cast<int32_t>(int64_t{rowsDone} * ProgressSteps / job.rows);
  if (step <= job.lastStep) return;
  job.lastStep = step;
  job.lastReportedRows = rowsDone;
  const int64_t span = int64_t{job.progressFinal} - job.progressBase;
  const int64_t current =
      job.rows == 0 ? job.progressFinal : job.progressBase + span * rowsDone / job.rows;
  job.progress(job.progressUser, static_cast<int32_t>(current), job.progressFinal);
}

// The loop each participating thread runs until no chunk is left. Faster threads simply claim more
// chunks.
template <class Pixel>
void RunRows(void* context, bool onCaller) {
  RowJob<Pixel>& job = *static_cast<RowJob<Pixel>*>(context);
  for (;;) {
    // Relaxed order is enough, as the counter only has to give every thread a different number.
    const int32_t chunk = job.nextChunk.fetch_add(1, std::memory_order_relaxed);
    if (chunk >= job.chunks) return;
    const int32_t first = chunk * job.rowsPerChunk;
    // The last chunk may be short: with 30 rows in chunks of 8, chunk 3 covers rows 24 to 29.
    const int32_t last = std::min(job.rows, first + job.rowsPerChunk);
    const RowStages* stages = job.stages;
    // The stages get world rows, hence job.top, as a range whose end is excluded.
    if (stages != nullptr && stages->before != nullptr) {
      stages->before(stages->context, job.top + first, job.top + last);
    }
    for (int32_t row = first; row < last; ++row) {
      // Leaving here or on a kernel error skips the chunk's after stage and its share of rowsDone.
      if (job.error.load(std::memory_order_relaxed) != ErrNone) return;
      const int32_t y = job.top + row;
      Pixel* source = reinterpret_cast<Pixel*>(job.sourceData + y * job.sourceRowBytes);
      Pixel* destination =
          reinterpret_cast<Pixel*>(job.destinationData + y * job.destinationRowBytes);
      for (int32_t x = job.left; x < job.right; ++x) {
        const int32_t result = job.kernel(job.refcon, x, y, source + x, destination + x);
        if (result != ErrNone) {
          int32_t none = ErrNone;
          // Succeeds only while no error is stored, so a later failure on another thread cannot
          // replace the first.
          job.error.compare_exchange_strong(none, result);
          return;
        }
      }
    }
    if (stages != nullptr && stages->after != nullptr) {
      stages->after(stages->context, job.top + first, job.top + last);
    }
    // fetch_add returns the old total, so this chunk is added again to get the rows done by all
    // threads so far.
    const int32_t done =
        job.rowsDone.fetch_add(last - first, std::memory_order_relaxed) + (last - first);
    if (onCaller && job.progress != nullptr) ReportProgress(job, done);
  }
}

std::atomic<RowIterator* (*)(HostInput*)> rowIteratorLookup{nullptr};

RowIterator& IteratorFor(HostInput* in) {
  RowIterator* (*lookup)(HostInput*) = rowIteratorLookup.load();
  RowIterator* iterator = lookup != nullptr ? lookup(in) : nullptr;
  return iterator != nullptr ? *iterator : DefaultRowIterator();
}

}  // namespace

RowIterator::RowIterator(int threadCount) : pool_(threadCount) {}

void RowIterator::SetProgress(ProgressFn progress, void* user) {
  // Stored before the function, while Iterate loads the function first, so a newly installed
  // function is not paired with the user pointer from before it.
  progressUser_.store(user);
  progress_.store(progress);
}

template <class Pixel>
int32_t RowIterator::Iterate(int32_t progressBase, int32_t progressFinal, const EffectWorld* source,
                             const EffectRect* area, void* refcon,
                             int32_t (*kernel)(void*, int32_t, int32_t, Pixel*, Pixel*),
                             EffectWorld* destination) {
  if (source == nullptr || destination == nullptr || area == nullptr || kernel == nullptr ||
      source->data == nullptr || destination->data == nullptr) {
    return ErrNullArgument;
  }
  // A copy, so the area checked is the area used even if the caller's rectangle changes during the
  // pass.
  const EffectRect rect = *area;
  if (int32_t error = CheckWorld(*source, BitsOf<Pixel>(), rect); error != ErrNone) return error;
  if (int32_t error = CheckWorld(*destination, BitsOf<Pixel>(), rect); error != ErrNone) {
    return error;
  }

  RowJob<Pixel> job;
  job.kernel = kernel;
  job.refcon = refcon;
  job.sourceData = static_cast<uint8_t*>(source->data);
  job.sourceRowBytes = source->rowBytes;
  job.destinationData = static_cast<uint8_t*>(destination->data);
  job.destinationRowBytes = destination->rowBytes;
  job.left = rect.left;
  job.right = rect.right;
  job.top = rect.top;
  // An area without width gets no rows, so neither the kernel nor the stages run.
  job.rows = rect.left == rect.right ? 0 : rect.bottom - rect.top;
  const int32_t threads = pool_.threadCount();
  // The smaller of two sizes wins. For 1080 rows of 8192 bytes on 8 threads, cacheRows is 65536 /
  // 8192 = 8 and evenRows is (1080 + 31) / 32 = 34, so 135 chunks of 8 rows result. With only 20
  // rows, evenRows falls to 1 and gives 20 chunks. The lower bounds of 1 cover rows wider than the
  // target, zero rowBytes and an empty area, and keep the division below valid.
  const int64_t cacheRows =
      std::max<int64_t>(1, ChunkTargetBytes / std::max(1, destination->rowBytes));
  const int64_t evenRows =
      std::max<int64_t>(1, (int64_t{job.rows} + threads * ChunksPerThread - 1) /
                               (int64_t{threads} * ChunksPerThread));
  job.rowsPerChunk = static_cast<int32_t>(std::min(cacheRows, evenRows));
  job.chunks = (job.rows + job.rowsPerChunk - 1) / job.rowsPerChunk;
  job.stages = RowStagesFor(*source, *destination);
  job.progress = progress_.load();
  job.progressUser = progressUser_.load();
  job.progressBase = progressBase;
  job.progressFinal = progressFinal;

  // A single chunk, or none, is not worth waking the pool. The job lives on this stack frame, so
  // RunOnAll must not return before every thread has left RunRows.
  if (job.chunks > 1) {
    pool_.RunOnAll(&RunRows<Pixel>, &job);
  } else {
    RunRows<Pixel>(&job, true);
  }

  const int32_t error = job.error.load();
  if (error != ErrNone) return error;
  // Other threads may finish after the caller's last report, so the closing one is made here. An
  // empty area gets its only report this way; a failed pass gets none.
  if (job.progress != nullptr && job.lastReportedRows != job.rows) {
    ReportProgress(job, job.rows);
  }
  return ErrNone;
}

int32_t RowIterator::Iterate8(int32_t progressBase, int32_t progressFinal,
                              const EffectWorld* source, const EffectRect* area, void* refcon,
                              IterateKernel8 kernel, EffectWorld* destination) {
  return Iterate<Pixel8>(progressBase, progressFinal, source, area, refcon, kernel, destination);
}

int32_t RowIterator::Iterate16(int32_t progressBase, int32_t progressFinal,
                               const EffectWorld* source, const EffectRect* area, void* refcon,
                               IterateKernel16 kernel, EffectWorld* destination) {
  return Iterate<Pixel16>(progressBase, progressFinal, source, area, refcon, kernel, destination);
}

int32_t RowIterator::IterateFloat(int32_t progressBase, int32_t progressFinal,
                                  const EffectWorld* source, const EffectRect* area, void* refcon,
                                  IterateKernelFloat kernel, EffectWorld* destination) {
  return Iterate<PixelFloat>(progressBase, progressFinal, source, area, refcon, kernel,
                             destination);
}

void SetRowIteratorLookup(RowIterator* (*lookup)(HostInput* in)) {
  rowIteratorLookup.store(lookup);
}

RowIterator& DefaultRowIterator() {
  // Built on first use, so a process whose hosts supply their own iterators never starts this
  // pool.
  static RowIterator iterator;
  return iterator;
}

int32_t HostIterate8(HostInput* in, int32_t progressBase, int32_t progressFinal,
                     EffectWorld* source, const EffectRect* area, void* refcon,
                     IterateKernel8 kernel, EffectWorld* destination) {
  return IteratorFor(in).Iterate8(progressBase, progressFinal, source, area, refcon, kernel,
                                  destination);
}

int32_t HostIterate16(HostInput* in, int32_t progressBase, int32_t progressFinal,
                      EffectWorld* source, const EffectRect* area, void* refcon,
                      IterateKernel16 kernel, EffectWorld* destination) {
  return IteratorFor(in).Iterate16(progressBase, progressFinal, source, area, refcon, kernel,
                                   destination);
}

int32_t HostIterateFloat(HostInput* in, int32_t progressBase, int32_t progressFinal,
                         EffectWorld* source, const EffectRect* area, void* refcon,
                         IterateKernelFloat kernel, EffectWorld* destination) {
  return IteratorFor(in).IterateFloat(progressBase, progressFinal, source, area, refcon, kernel,
                                      destination);
}

const IterateFloatSuite2* GetIterateFloatSuite2() {
  // Static, so the pointer handed to a plug-in stays valid after the call.
  static const IterateFloatSuite2 suite{HostIterateFloat};
  return &suite;
}

}  // namespace tintora::host
