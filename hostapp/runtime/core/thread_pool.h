// A fixed set of worker threads, made once and reused for every frame. Work
// is handed over as a plain function and context so that running a frame
// allocates nothing.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace tintora::host {

class ThreadPool {
 public:
  // `threadCount` counts the calling thread: 1 makes no workers and runs all
  // work on the caller; 0 or less means one thread per hardware thread.
  explicit ThreadPool(int threadCount = 0);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  int threadCount() const { return static_cast<int>(workers_.size()) + 1; }

  // Runs task(context, onCaller) on every thread of the pool at once, the
  // calling thread included (with onCaller true), and returns when all have
  // returned. A call made while the pool already runs a task, from another
  // thread or from inside a task, runs the task on the calling thread alone,
  // so callers never wait on one another or deadlock; a task must therefore
  // share out its work itself rather than count on every thread joining.
  using Task = void (*)(void* context, bool onCaller);
  void RunOnAll(Task task, void* context);

 private:
  void WorkerLoop();

  std::vector<std::thread> workers_;
  std::mutex runMutex_;  // held by the one caller whose task the workers run

  std::mutex stateMutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  uint64_t generation_ = 0;
  int running_ = 0;
  bool stopping_ = false;
  Task task_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace tintora::host
