// A persistent POSIX worker thread with a chosen stack size (see large_stack.hpp).
#include "core/large_stack.hpp"

#include <pthread.h>

#include <condition_variable>
#include <exception>
#include <mutex>

namespace Termination {
namespace {

struct Job {
  const std::function<void()>* work;
  std::exception_ptr failure;
};

void run_job(Job& job) {
  try {
    (*job.work)();
  } catch (...) {
    job.failure = std::current_exception();
  }
}

void* run_one_job(void* raw) {
  run_job(*static_cast<Job*>(raw));
  return nullptr;
}

// Returns: true iff a thread with the given stack was started on entry(argument); with join, it
// has also ended, else it is detached.
bool run_on_new_thread(void* (*entry)(void*), void* argument, std::size_t stack_bytes, bool join) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_t thread;
  bool started = pthread_attr_setstacksize(&attributes, stack_bytes) == 0 &&
                 pthread_create(&thread, &attributes, entry, argument) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) return false;
  if (join)
    pthread_join(thread, nullptr);
  else
    pthread_detach(thread);
  return true;
}

// The worker: one job at a time, handed over under a mutex. It is never stopped; the process
// ends with it waiting for work.
class Worker {
 public:
  // Returns: the worker, started on the first call, or nullptr when it could not be started.
  static Worker* instance() {
    static Worker* worker = start();
    return worker;
  }

  bool is_current() const { return pthread_equal(pthread_self(), thread_) != 0; }

  // Changes: whatever job's work changes, on the worker thread. Returns: once it is done.
  void run(Job& job) {
    std::lock_guard<std::mutex> turn(callers_);
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = &job;
    changed_.notify_all();
    changed_.wait(lock, [this] { return job_ == nullptr; });
  }

 private:
  static Worker* start() {
    auto* worker = new Worker;
    if (!run_on_new_thread(serve, worker, kLargeStackBytes, false)) {
      delete worker;
      return nullptr;
    }
    std::unique_lock<std::mutex> lock(worker->mutex_);
    worker->changed_.wait(lock, [worker] { return worker->started_; });
    return worker;
  }

  static void* serve(void* raw) {
    Worker& worker = *static_cast<Worker*>(raw);
    std::unique_lock<std::mutex> lock(worker.mutex_);
    worker.thread_ = pthread_self();
    worker.started_ = true;
    worker.changed_.notify_all();
    for (;;) {
      worker.changed_.wait(lock, [&worker] { return worker.job_ != nullptr; });
      lock.unlock();
      run_job(*worker.job_);
      lock.lock();
      worker.job_ = nullptr;
      worker.changed_.notify_all();
    }
  }

  std::mutex callers_;  // one caller at a time
  std::mutex mutex_;    // guards the fields below
  std::condition_variable changed_;
  bool started_ = false;
  pthread_t thread_{};
  Job* job_ = nullptr;
};

}  // namespace

void run_on_large_stack(const std::function<void()>& work, std::size_t stack_bytes) {
  Job job{&work, nullptr};
  Worker* worker = stack_bytes <= kLargeStackBytes ? Worker::instance() : nullptr;
  if (worker && !worker->is_current())
    worker->run(job);
  else if (!run_on_new_thread(run_one_job, &job, stack_bytes, true))
    work();
  if (job.failure) std::rethrow_exception(job.failure);
}

}  // namespace Termination
