#pragma once
// Runs a piece of code that may hang or allocate without end on old or damaged input, in a
// child process the test watches: the child is killed when it has not ended by the deadline or
// when its resident memory grows beyond a limit, so that neither the test nor the machine waits
// or runs out of memory. The body's result (0 to 125) is the child's exit status.
#include <cstddef>
#include <functional>

namespace testing_support {

struct GuardedChildResult {
    enum class End { Exited, TimedOut, GrewTooLarge, Crashed };
    End end = End::Crashed;
    int status = -1;  // the body's result when it exited
};

// `deadlineSeconds` is generous: the test waits on the end, not on a time.
GuardedChildResult RunGuardedChild(const std::function<int()>& body, int deadlineSeconds = 120,
                                   std::size_t memoryLimitBytes = std::size_t(1) << 30);

}  // namespace testing_support
