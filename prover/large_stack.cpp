// A joined POSIX thread with a chosen stack size (see large_stack.hpp).
#include "large_stack.hpp"

#include <pthread.h>

#include <exception>

namespace Termination {
namespace {

// Carries the work in and its exception out; it lives on the caller's stack, which stays valid
// because the caller joins.
struct Job {
  const std::function<void()>* work;
  std::exception_ptr failure;
};

void* run_job(void* raw) {
  Job& job = *static_cast<Job*>(raw);
  // Every exception is caught here, so none leaves the thread's entry function.
  try {
    (*job.work)();
  } catch (...) {
    job.failure = std::current_exception();
  }
  return nullptr;
}

}  // namespace

void run_on_large_stack(const std::function<void()>& work, std::size_t stack_bytes) {
  Job job{&work, nullptr};
  pthread_attr_t attributes;
  bool started = false;
  pthread_t thread;
  if (pthread_attr_init(&attributes) == 0) {
    started = pthread_attr_setstacksize(&attributes, stack_bytes) == 0 &&
              pthread_create(&thread, &attributes, run_job, &job) == 0;
    // The attributes are destroyed whether or not creation succeeded.
    pthread_attr_destroy(&attributes);
  }
  if (!started) {
    // Any failure to set up the thread falls back to the calling thread's own stack.
    work();
    return;
  }
  pthread_join(thread, nullptr);
  // The thread has been joined, so failure is read only after the job wrote it.
  if (job.failure) std::rethrow_exception(job.failure);
}

}  // namespace Termination
