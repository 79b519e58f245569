#pragma once
// Runs `body` as an ordinary user, for tests of what permissions refuse: in a child process
// that gives up root (which may write any file), or in place when the tests already run
// unprivileged. The body's result is 0 to 125; −1 when it could not be run as that user.
#include <functional>

namespace testing_support {

int RunUnprivileged(const std::function<int()>& body);

}  // namespace testing_support
