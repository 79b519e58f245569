/*
 * Hands the body's result back as a child's exit status, so what the body changes in memory is
 * lost when it ran in the child.
 */
#include "support/RunUnprivileged.h"

#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

int RunUnprivileged(const std::function<int()>& body) {
    if (::geteuid() != 0) return body();
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        constexpr uid_t kNobody = 65534;
        // The group goes first: without root the process could no longer change it.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(126);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 125) return -1;
    return WEXITSTATUS(status);
}

}  // namespace testing_support
