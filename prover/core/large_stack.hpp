// Running a piece of work on a thread with a large stack.
//
// Terms may be thousands of levels deep, and much of the prover walks them recursively (term
// printing, comparisons, the checkers, the encoders). Rather than rewrite every walk, each
// question is answered on a thread whose stack is large enough for any term the reader
// accepts in practice: the stack is reserved address space that the system backs with memory
// only where it is touched, so a shallow question costs no more than handing the work over.
//
// One worker thread with such a stack serves every question of the process: it is started on the
// first call and then waits for the next piece of work. Starting a thread per question would map
// and unmap the whole reservation each time, which costs more than a usual question itself. The
// calling thread waits; an exception thrown by the work is passed back to it. Calls from several
// threads take turns; a call from the worker itself, or one asking for a larger stack than the
// worker has, gets a thread of its own; when no thread can be started, the work runs on the
// calling thread.
#pragma once

#include <cstddef>
#include <functional>

namespace Termination {

constexpr std::size_t kLargeStackBytes = std::size_t{1} << 30;

// Changes: whatever work changes. Returns: once work has returned; rethrows what it threw.
void run_on_large_stack(const std::function<void()>& work,
                        std::size_t stack_bytes = kLargeStackBytes);

}  // namespace Termination
