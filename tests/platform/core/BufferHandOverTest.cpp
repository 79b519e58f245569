#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/core/BufferHandOver.h"

namespace {

// Records what it receives; `onValue` (optional) runs inside the handler.
struct Recorder : platform::HandOverReceiver {
    void OnHandOver(uint32_t value) override {
        values.push_back(value);
        if (onValue) onValue(value);
    }
    std::vector<uint32_t> values;
    std::function<void(uint32_t)> onValue;
};

bool EventFdReadable(int timeoutMs = 0) {
    pollfd p{platform::HandOverEventFd(), POLLIN, 0};
    return poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN);
}

// Leaves nothing from an earlier test waiting.
void PumpAll() {
    while (platform::PumpHandOvers() > 0) {}
}

TEST(BufferHandOver, DeliversEachValueToItsReceiverInOrderWhenPumped) {
    PumpAll();
    Recorder a, b;
    platform::BufferHandOver toA(&a, 8), toB(&b, 8);
    EXPECT_FALSE(EventFdReadable());
    EXPECT_TRUE(toA.Post(3));
    EXPECT_TRUE(toB.Post(9));
    EXPECT_TRUE(toA.Post(1));
    EXPECT_TRUE(EventFdReadable());
    EXPECT_TRUE(a.values.empty());  // nothing happens before the GUI thread pumps
    EXPECT_EQ(platform::PumpHandOvers(), 3);
    EXPECT_EQ(a.values, (std::vector<uint32_t>{3, 1}));
    EXPECT_EQ(b.values, (std::vector<uint32_t>{9}));
    EXPECT_FALSE(EventFdReadable());
    EXPECT_EQ(platform::PumpHandOvers(), 0);
}

TEST(BufferHandOver, RefusesValuesBeyondItsCapacityUntilPumped) {
    PumpAll();
    Recorder r;
    platform::BufferHandOver h(&r, 4);
    for (uint32_t v = 0; v < 4; ++v) EXPECT_TRUE(h.Post(v));
    EXPECT_FALSE(h.Post(4));
    EXPECT_EQ(platform::PumpHandOvers(), 4);
    EXPECT_TRUE(h.Post(5));
    platform::PumpHandOvers();
    EXPECT_EQ(r.values, (std::vector<uint32_t>{0, 1, 2, 3, 5}));
}

TEST(BufferHandOver, ValuesOfADestroyedOrDroppedHandOverAreNeverDelivered) {
    PumpAll();
    auto gone = std::make_unique<Recorder>();
    Recorder kept;
    auto h = std::make_unique<platform::BufferHandOver>(gone.get(), 8);
    platform::BufferHandOver other(&kept, 8);
    h->Post(1);
    other.Post(2);
    h.reset();
    gone.reset();  // a pump that still knew the hand-over would now touch freed memory
    EXPECT_EQ(platform::PumpHandOvers(), 1);
    EXPECT_EQ(kept.values, (std::vector<uint32_t>{2}));

    other.Post(3);
    other.Drop();
    EXPECT_EQ(platform::PumpHandOvers(), 0);
    EXPECT_EQ(kept.values, (std::vector<uint32_t>{2}));
}

TEST(BufferHandOver, AReceiverMayDestroyHandOversFromItsHandler) {
    PumpAll();
    Recorder first, second, third;
    auto h1 = std::make_unique<platform::BufferHandOver>(&first, 8);
    auto h2 = std::make_unique<platform::BufferHandOver>(&second, 8);
    platform::BufferHandOver h3(&third, 8);
    // The first receiver's first value destroys its own hand-over and the next one.
    first.onValue = [&](uint32_t) {
        h1.reset();
        h2.reset();
    };
    h1->Post(1);
    h1->Post(2);
    h2->Post(3);
    h3.Post(4);
    EXPECT_EQ(platform::PumpHandOvers(), 2);
    EXPECT_EQ(first.values, (std::vector<uint32_t>{1}));
    EXPECT_TRUE(second.values.empty());
    EXPECT_EQ(third.values, (std::vector<uint32_t>{4}));
    // A hand-over made inside a handler is pumped like any other.
    std::unique_ptr<platform::BufferHandOver> late;
    Recorder lateReceiver;
    third.onValue = [&](uint32_t) { late = std::make_unique<platform::BufferHandOver>(&lateReceiver, 4); };
    h3.Post(5);
    platform::PumpHandOvers();
    late->Post(6);
    platform::PumpHandOvers();
    EXPECT_EQ(lateReceiver.values, (std::vector<uint32_t>{6}));
}

TEST(BufferHandOver, APumpInsideAHandlerDeliversEachValueOnce) {
    PumpAll();
    Recorder r;
    platform::BufferHandOver h(&r, 8);
    bool nested = false;
    r.onValue = [&](uint32_t) {
        if (!nested) {
            nested = true;
            platform::PumpHandOvers();  // a modal loop inside the handler
        }
    };
    for (uint32_t v = 0; v < 5; ++v) h.Post(v);
    platform::PumpHandOvers();
    EXPECT_EQ(r.values, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
}

TEST(BufferHandOver, AThreadsValuesAllArriveWhenTheLoopPumpsOnlyOnReadiness) {
    PumpAll();
    Recorder r;
    platform::BufferHandOver h(&r, 64);
    const uint32_t total = 200000;
    std::atomic<bool> giveUp{false};
    std::thread poster([&] {
        for (uint32_t v = 0; v < total && !giveUp.load(); ++v)
            while (!h.Post(v) && !giveUp.load()) std::this_thread::yield();  // full: the GUI thread is behind
    });
    // Like an event loop: pump only when the descriptor says so. A lost wake-up would leave
    // values waiting with the descriptor quiet.
    bool stalled = false;
    while (r.values.size() < total) {
        if (!EventFdReadable(2000)) {
            stalled = true;
            break;
        }
        platform::PumpHandOvers();
    }
    giveUp.store(true);
    poster.join();
    EXPECT_FALSE(stalled) << "values waited with the descriptor not readable, " << r.values.size() << " arrived";
    ASSERT_EQ(r.values.size(), total);
    for (uint32_t v = 0; v < total; ++v) ASSERT_EQ(r.values[v], v);
}

}  // namespace
