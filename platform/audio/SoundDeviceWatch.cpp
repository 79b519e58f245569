/*
 * Reduces a burst of inotify events on one folder to a single handler call. The constructor leaves
 * the descriptor at -1 if either setup step fails, and Poll and the destructor then do nothing.
 */
#include "platform/audio/SoundDeviceWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {

constexpr uint32_t kNodeEvents = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM;

}  // namespace

SoundDeviceWatch::SoundDeviceWatch(std::function<void()> onChange, const std::string& folder)
    : m_OnChange(std::move(onChange)) {
    m_Fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_Fd >= 0 && inotify_add_watch(m_Fd, folder.c_str(), kNodeEvents | IN_ONLYDIR) < 0) {
        close(m_Fd);
        m_Fd = -1;
    }
}

SoundDeviceWatch::~SoundDeviceWatch() {
    if (m_Fd >= 0) close(m_Fd);
}

bool SoundDeviceWatch::Poll() {
    if (m_Fd < 0) return false;
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        // The descriptor is non-blocking, so once the queue is drained read returns -1 and the
        // loop ends instead of stalling the caller.
        const ssize_t got = read(m_Fd, buffer, sizeof buffer);
        if (got <= 0) break;  // nothing more to read
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            if (event.mask & kNodeEvents) changed = true;
            // The name after the header has variable length: a 16-byte header with len 16 moves on
            // by 32.
            at += ssize_t(sizeof(inotify_event) + event.len);
        }
    }
    if (changed && m_OnChange) m_OnChange();
    return changed;
}

}  // namespace platform
