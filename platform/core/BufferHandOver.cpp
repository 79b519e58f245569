#include "platform/core/BufferHandOver.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace platform {
namespace {

// The hand-overs in creation order; a destroyed one leaves a null slot while a pump runs.
std::vector<BufferHandOver*>& Registry() {
    static std::vector<BufferHandOver*> channels;
    return channels;
}
int g_PumpDepth = 0;

// Set by the first post after a pump, so that one eventfd write wakes the GUI thread.
std::atomic<bool> g_Woken{false};

void Wake() {
    if (!g_Woken.exchange(true)) {
        const uint64_t one = 1;
        // Only fails when the counter would overflow, and then the descriptor is readable anyway.
        [[maybe_unused]] ssize_t written = write(HandOverEventFd(), &one, sizeof one);
    }
}

}  // namespace

int HandOverEventFd() {
    static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd;
}

BufferHandOver::BufferHandOver(HandOverReceiver* receiver, uint32_t capacity)
    : m_Receiver(receiver), m_Queue(capacity) {
    HandOverEventFd();  // made here, on the GUI thread, before any post needs it
    Registry().push_back(this);
}

BufferHandOver::~BufferHandOver() {
    auto& channels = Registry();
    auto it = std::find(channels.begin(), channels.end(), this);
    if (it == channels.end()) return;
    if (g_PumpDepth > 0)
        *it = nullptr;  // a pump is walking the list; it skips the slot
    else
        channels.erase(it);
}

bool BufferHandOver::Post(uint32_t value) {
    if (!m_Queue.Push(value)) return false;
    Wake();
    return true;
}

void BufferHandOver::Drop() { m_Queue.Clear(); }

int PumpHandOvers() {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t got = read(HandOverEventFd(), &count, sizeof count);
    // Cleared after the descriptor is read and before the queues are, so a value posted from
    // here on either is seen below or writes the descriptor again.
    g_Woken.exchange(false);

    auto& channels = Registry();
    ++g_PumpDepth;
    int delivered = 0;
    bool more = false;
    for (size_t i = 0; i < channels.size(); ++i) {
        uint32_t budget = channels[i] ? channels[i]->m_Queue.Capacity() : 0;
        uint32_t value = 0;
        // The slot is read again after every delivery: the handler may have destroyed it.
        while (channels[i] && channels[i]->m_Queue.Pop(&value)) {
            channels[i]->m_Receiver->OnHandOver(value);
            ++delivered;
            if (--budget == 0) {
                more = true;
                break;
            }
        }
    }
    if (--g_PumpDepth == 0) channels.erase(std::remove(channels.begin(), channels.end(), nullptr), channels.end());
    if (more) Wake();  // what is left waits for the next pump
    return delivered;
}

}  // namespace platform
