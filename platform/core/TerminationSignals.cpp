#include "platform/core/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = int(sizeof kSignals / sizeof kSignals[0]);

// The pipe's write end for the handler; -1 while no watch exists.
std::atomic<int> g_writeFd{-1};
std::atomic<bool> g_endRequested{false};
struct sigaction g_previous[kSignalCount];

// Async-signal-safe: one write into a non-blocking pipe. A full pipe already holds a signal.
extern "C" void OnTerminationSignal(int signal) {
    const int saved = errno;
    const int fd = g_writeFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
    }
    errno = saved;
}

}  // namespace

TerminationSignalWatch::TerminationSignalWatch() {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
    m_ReadFd = fds[0];
    g_writeFd.store(fds[1]);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls of the program go on: the signal is handled in the event loop.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);
}

TerminationSignalWatch::~TerminationSignalWatch() {
    if (m_ReadFd < 0) return;
    for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
    const int writeFd = g_writeFd.exchange(-1);
    ::close(writeFd);
    ::close(m_ReadFd);
}

int TerminationSignalWatch::Take() {
    if (m_ReadFd < 0) return 0;
    int first = 0;
    unsigned char numbers[16];
    for (;;) {
        const ssize_t got = ::read(m_ReadFd, numbers, sizeof numbers);
        if (got <= 0) break;
        if (first == 0) first = numbers[0];
    }
    if (first != 0) g_endRequested.store(true);
    return first;
}

bool EndRequested() { return g_endRequested.load(); }

}  // namespace platform
