// Running a piece of work on a thread with a large stack.
//
// Terms may be thousands of levels deep, and much of the prover walks them recursively (term
// printing, comparisons, the checkers, the encoders). Rather than rewrite every walk, each
// question is answered on a thread whose stack is large enough for any term the reader
// accepts in practice: the stack is reserved address space that the system backs with memory
// only where it is touched, so a shallow question costs no more than the thread start. The
// calling thread waits; an exception thrown by the work is passed back to it. When no such
// thread can be started, the work runs on the calling thread.
#pragma once

#include <cstddef>
#include <functional>

namespace Termination {

constexpr std::size_t kLargeStackBytes = std::size_t{1} << 30;

// Changes: whatever work changes. Returns: once work has returned; rethrows what it threw.
void run_on_large_stack(const std::function<void()>& work,
                        std::size_t stack_bytes = kLargeStackBytes);

}  // namespace Termination
