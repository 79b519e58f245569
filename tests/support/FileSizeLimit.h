#pragma once
// A full disk for one scope: no file of this process may grow past `bytes` (RLIMIT_FSIZE, with
// SIGXFSZ ignored, so a write past the limit fails with EFBIG instead of ending the process).
// The soft limit and the signal's disposition are put back when the scope ends. Header only.
#include <signal.h>
#include <sys/resource.h>

#include <cstddef>

namespace testing_support {

class FileSizeLimit {
public:
    explicit FileSizeLimit(size_t bytes) {
        m_PreviousHandler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_Previous);
        struct rlimit limit = m_Previous;
        limit.rlim_cur = rlim_t(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_Previous);
        ::signal(SIGXFSZ, m_PreviousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit m_Previous {};
    sighandler_t m_PreviousHandler = SIG_DFL;
};

}  // namespace testing_support
