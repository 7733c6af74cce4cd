#include "runtime/core/thread_pool.h"

#include <system_error>

namespace tintora::host {
namespace {

// Set on a thread while it runs a pool task: a nested RunOnAll from there must
// not try to lock runMutex_ again (the caller already holds it).
thread_local int tasksOnThisThread = 0;

void RunHere(ThreadPool::Task task, void* context, bool onCaller) {
  ++tasksOnThisThread;
  task(context, onCaller);
  --tasksOnThisThread;
}

}  // namespace

ThreadPool::ThreadPool(int threadCount) {
  if (threadCount <= 0) threadCount = static_cast<int>(std::thread::hardware_concurrency());
  if (threadCount <= 0) threadCount = 1;
  workers_.reserve(threadCount - 1);
  for (int i = 1; i < threadCount; ++i) {
    try {
      workers_.emplace_back([this] { WorkerLoop(); });
    } catch (const std::system_error&) {
      break;  // the system has no more threads for us: work with those we have
    }
  }
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(stateMutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void ThreadPool::RunOnAll(Task task, void* context) {
  if (workers_.empty() || tasksOnThisThread > 0 || !runMutex_.try_lock()) {
    RunHere(task, context, true);
    return;
  }
  std::lock_guard run(runMutex_, std::adopt_lock);
  {
    std::lock_guard lock(stateMutex_);
    task_ = task;
    context_ = context;
    running_ = static_cast<int>(workers_.size());
    ++generation_;
  }
  wake_.notify_all();
  RunHere(task, context, true);
  std::unique_lock lock(stateMutex_);
  finished_.wait(lock, [this] { return running_ == 0; });
  task_ = nullptr;
  context_ = nullptr;
}

void ThreadPool::WorkerLoop() {
  uint64_t seen = 0;
  std::unique_lock lock(stateMutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    Task task = task_;
    void* context = context_;
    lock.unlock();
    RunHere(task, context, false);
    lock.lock();
    if (--running_ == 0) finished_.notify_one();
  }
}

}  // namespace tintora::host
