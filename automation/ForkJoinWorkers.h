#pragma once
// A few helper threads that share one piece of work with the thread that asks for it: Run calls
// task(0) … task(count − 1), each once, on the caller and the helpers, and returns when all have
// returned. The data log formats the pieces of its long per-bin lists through it, so that a row
// of a large FFT is built inside the acquisition tick.
//
// The helpers are started by the first Run and sleep between runs; Stop (and the destructor)
// ends and joins them, so nothing outlives the owner and exit never waits on idle threads. A
// helper that the system refuses to start leaves its share to the others, down to the caller
// alone. An exception of a task is passed on to the caller of Run once every piece has ended.
//
// Run and Stop belong to one owning thread (the GUI thread); tasks run on any of the threads
// and must only read what the others read, each writing its own output.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

class ForkJoinWorkers {
public:
    // The helpers' thread name, as tools that list threads show it.
    static constexpr const char* kHelperName = "fork-join";

    // `helpers` threads besides the caller.
    explicit ForkJoinWorkers(unsigned helpers) : m_Wanted(helpers) {}
    ForkJoinWorkers(const ForkJoinWorkers&) = delete;
    ForkJoinWorkers& operator=(const ForkJoinWorkers&) = delete;
    ~ForkJoinWorkers() { Stop(); }

    // `wanted` helpers, or fewer to leave the caller a core of its own on a small machine.
    static unsigned HelpersUpTo(unsigned wanted);

    // How many threads a run may use, the caller included.
    unsigned Ways() const { return m_Wanted + 1; }
    // How many helpers run now.
    std::size_t RunningHelpers() const { return m_Threads.size(); }

    // How many pieces `items` items are cut into: one for fewer than twice `minItems` or
    // without helpers, else up to `perWay` pieces for each thread of at least `minItems` each,
    // so that a thread the system holds back leaves its share to the others.
    unsigned CutCount(unsigned items, unsigned minItems, unsigned perWay) const {
        if (Ways() < 2 || items < 2 * minItems) return 1;
        return std::min(perWay * Ways(), items / minItems);
    }
    // Where piece i of `count` nearly equal pieces of `items` items starts (i = count: items).
    static unsigned CutStart(unsigned items, unsigned i, unsigned count) {
        return unsigned((unsigned long long)items * i / count);
    }

    template <typename Task>
    void Run(unsigned count, Task& task) {
        RunPieces(count, [](void* t, unsigned i) { (*static_cast<Task*>(t))(i); }, &task);
    }
    void Stop();

private:
    using Piece = void (*)(void*, unsigned);
    void RunPieces(unsigned count, Piece piece, void* task);
    void Start();
    void HelperLoop();
    // Takes and runs pieces of run `generation` until none is left or another run has begun.
    void RunAvailable(unsigned generation, Piece piece, void* task, unsigned count);

    const unsigned m_Wanted;
    std::vector<std::thread> m_Threads;
    std::mutex m_Mutex;
    std::condition_variable m_Work;
    std::condition_variable m_Done;
    bool m_Stopping = false;
    // The current run, set under the mutex: its number (so that a helper sees each run once),
    // its task and its count of pieces.
    unsigned m_Generation = 0;
    Piece m_Piece = nullptr;
    void* m_Task = nullptr;
    unsigned m_Count = 0;
    // The run's number above its next piece to take: a helper still holding an earlier run's
    // number cannot take a piece of this one.
    std::atomic<unsigned long long> m_Claim{0};
    std::atomic<unsigned> m_Pending{0};  // pieces of the run not yet ended
    std::exception_ptr m_Failure;        // under the mutex
};
