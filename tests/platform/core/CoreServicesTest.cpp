/*
 * Exercises the core services that the program calls through free functions: message boxes, files,
 * clocks, user hooks and zeroed memory. Several of them consult state that a test replaces, such
 * as a presenter, a clock, a cancel poll or an allocation countdown. Scoped objects undo the
 * replacement when they are destroyed, while the hooks are cleared by hand at the end of their
 * tests. The remaining checks compare results with an independent source: the file system, the C
 * library, or a byte-by-byte read of the memory.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/Clock.h"
#include "platform/core/FileSystem.h"
#include "platform/core/MessageBoxCollector.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "platform/core/ZeroedMemory.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestClock.h"
#include "support/TestTempDir.h"

namespace {

using platform::MessageBoxAnswer;
using platform::MessageBoxButtons;
using platform::MessageBoxIcon;

TEST(MessageBoxService, ScriptedPresenterRecordsBoxesAndAnswersFromQueue) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    // One answer is queued for two boxes; the second comes from the error helper, whose answer is
    // not looked at.
    boxes.QueueAnswer(MessageBoxAnswer::No);
    EXPECT_EQ(
        platform::ShowMessageBox("Save changes?", "quorvex", MessageBoxIcon::Question, MessageBoxButtons::YesNoCancel),
        MessageBoxAnswer::No);
    platform::ShowErrorMessage("TWaveFile - failure on mmioClose()");
    auto recorded = boxes.Boxes();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].text, "Save changes?");
    EXPECT_EQ(recorded[0].icon, MessageBoxIcon::Question);
    EXPECT_EQ(recorded[1].text, "TWaveFile - failure on mmioClose()");
    EXPECT_EQ(recorded[1].caption, "Quorvia-KV Tesmara");
    EXPECT_EQ(recorded[1].icon, MessageBoxIcon::Error);
}

TEST(MessageBoxService, DefaultAnswerIsTheDefaultButton) {
    struct Case {
        MessageBoxButtons buttons;
        // Position of the default button counted from zero: 1 in YesNo is No, 2 in YesNoCancel is
        // Cancel.
        int def;
        MessageBoxAnswer answer;
    };
    const Case cases[] = {
        {MessageBoxButtons::Ok, 0, MessageBoxAnswer::Ok},
        {MessageBoxButtons::YesNo, 1, MessageBoxAnswer::No},
        {MessageBoxButtons::YesNoCancel, 2, MessageBoxAnswer::Cancel},
        {MessageBoxButtons::OkCancel, 7, MessageBoxAnswer::Ok},  // out of range: first button
        {MessageBoxButtons::AbortRetryIgnore, 1, MessageBoxAnswer::Retry},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::DefaultAnswer(c.buttons, c.def), c.answer);
    // With no presenter installed the box answers by itself (and never blocks).
    EXPECT_EQ(platform::ShowMessageBox("t", "c", MessageBoxIcon::Warning, MessageBoxButtons::YesNo, 1),
              MessageBoxAnswer::No);
}

// The collector belongs to the thread that creates it, so the worker's first two boxes are held
// back while the box from the main thread still reaches the presenter. Once the collector is
// destroyed, the worker's third box reaches the presenter too.
TEST(MessageBoxService, AThreadsCollectorTakesOnlyThatThreadsBoxes) {
    testing_support::ScriptedMessageBoxPresenter shown;
    std::vector<platform::MessageBoxRequest> collected;
    std::vector<MessageBoxAnswer> answers;
    std::thread worker([&] {
        {
            platform::MessageBoxCollector collector;
            // Collected boxes do not wait for anybody: each is answered with its default button,
            // here Ok, and Cancel for the next one, whose default index is 1.
            answers.push_back(platform::ShowMessageBox("first", "c", MessageBoxIcon::Error));
            answers.push_back(
                platform::ShowMessageBox("second", "c", MessageBoxIcon::Question, MessageBoxButtons::OkCancel, 1));
            collected = collector.Take();
            // Take hands the boxes over and leaves the collector empty, so a second call returns
            // nothing.
            EXPECT_TRUE(collector.Take().empty());
        }
        platform::ShowMessageBox("after", "c");  // the thread's boxes are shown again
    });
    platform::ShowMessageBox("gui", "c");
    // The worker fills collected and answers without a lock, so they may be read only after the
    // join.
    worker.join();
    ASSERT_EQ(collected.size(), 2u);
    EXPECT_EQ(collected[0].text, "first");
    EXPECT_EQ(collected[1].text, "second");
    EXPECT_EQ(collected[1].buttons, MessageBoxButtons::OkCancel);
    EXPECT_EQ(answers, (std::vector<MessageBoxAnswer>{MessageBoxAnswer::Ok, MessageBoxAnswer::Cancel}));
    std::vector<std::string> texts = shown.Texts();
    // The two threads show their boxes in no fixed order; sorting makes the comparison independent
    // of it.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"after", "gui"}));
}

TEST(FileSystem, TempFilesAreUniqueEmptyAndPrefixed) {
    testing_support::TestTempDir dir;
    std::string a = platform::CreateTempFile(dir.Path().string(), "wav");
    std::string b = platform::CreateTempFile(dir.Path().string(), "wav");
    ASSERT_FALSE(a.empty());
    // The first file still exists when the second is created, so the same folder and prefix have
    // to give another name.
    ASSERT_NE(a, b);
    EXPECT_EQ(std::filesystem::path(a).parent_path(), dir.Path());
    // With a start position of 0, rfind tries the match at the beginning alone, so the result 0
    // means the name starts with the prefix.
    EXPECT_EQ(std::filesystem::path(a).filename().string().rfind("wav", 0), 0u);
    EXPECT_EQ(std::filesystem::file_size(a), 0u);
    // A missing folder falls back to the system temporary folder.
    std::string c = platform::CreateTempFile(dir.File("nope"), "wav");
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(std::filesystem::path(c).parent_path().string(), platform::SystemTempFolder());
    EXPECT_TRUE(platform::DeleteFile(c));
    EXPECT_FALSE(platform::FileExists(c));
}

TEST(FileSystem, CopyMoveAndSameFile) {
    testing_support::TestTempDir dir;
    std::string a = dir.File("a.wav"), b = dir.File("b.wav"), c = dir.File("c.wav");
    { std::ofstream(a) << "data"; }
    // The braces above have closed the stream by now, so all four bytes are written out before the
    // copy.
    EXPECT_TRUE(platform::CopyFile(a, b));
    // The third argument makes the copy refuse a target that exists; b was created by the call
    // before.
    EXPECT_FALSE(platform::CopyFile(a, b, true));
    EXPECT_TRUE(platform::IsSameFile(a, a));
    EXPECT_FALSE(platform::IsSameFile(a, b));
    EXPECT_TRUE(platform::MoveFile(b, c));
    EXPECT_FALSE(platform::FileExists(b));
    EXPECT_EQ(std::filesystem::file_size(c), 4u);
    EXPECT_FALSE(platform::CopyFile(dir.File("none"), b));
    EXPECT_FALSE(platform::DeleteFile(dir.File("none")));
}

TEST(FileSystem, ReplaceFileSafelyKeepsTheOldFileWhenTheWriterFails) {
    testing_support::TestTempDir dir;
    const std::string target = dir.File("result.txt");
    { std::ofstream(target) << "old"; }
    // Builds a writer that puts text at the path it is given and then reports ok. With ok false
    // the text has already been written, which imitates a writer that fails partway.
    auto writeText = [](const char* text, bool ok) {
        return [=](const std::string& path) {
            std::ofstream(path) << text;
            return ok;
        };
    };
    EXPECT_FALSE(platform::ReplaceFileSafely(target, writeText("half", false)));
    std::ifstream in(target);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "old");
    EXPECT_TRUE(platform::ReplaceFileSafely(target, writeText("new", true)));
    // A second stream is needed, since the first was opened on the old contents and has already
    // read to their end.
    std::ifstream again(target);
    again >> kept;
    EXPECT_EQ(kept, "new");
    // Nothing of the writer's temporary files stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
    // A target that does not exist yet is simply created.
    EXPECT_TRUE(platform::ReplaceFileSafely(dir.File("fresh.txt"), writeText("x", true)));
    EXPECT_TRUE(platform::FileExists(dir.File("fresh.txt")));
}

TEST(Clock, MonotonicAndLocalTime) {
    uint64_t t0 = platform::MonotonicMs();
    platform::SleepMs(20);
    // One millisecond less than the sleep is accepted.
    EXPECT_GE(platform::MonotonicMs() - t0, 19u);
    auto now = platform::LocalTimeNow();
    EXPECT_GE(now.year, 2020);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
    EXPECT_TRUE(now.milliseconds >= 0 && now.milliseconds < 1000);
}

TEST(Clock, ATestClockReplacesEveryReadingUntilItGoes) {
    // Read from the system clock before the test clock takes over, to be compared once it has
    // gone.
    const uint64_t systemBefore = platform::MonotonicMs();
    {
        // 2028-02-29 23:59:59.500 UTC, shown one hour east of UTC.
        testing_support::TestClock clock(uint64_t(1) << 32 | 5, 1835481599500, 60);
        EXPECT_EQ(platform::MonotonicMs(), (uint64_t(1) << 32) + 5);
        // The clock starts at 2^32 + 5 ms, and the 32-bit tick keeps the low half, 5.
        EXPECT_EQ(platform::TickCountMs(), 5u);  // the tick wraps at 32 bits
        EXPECT_EQ(platform::CalendarSeconds(), 1835481599);
        platform::LocalTime t = platform::LocalTimeNow();
        // The extra hour carries the UTC instant past midnight, from the leap day to Wednesday 1
        // March, 00:59:59.500; dayOfWeek counts from Sunday as 0.
        EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.dayOfWeek, t.hour, t.minute, t.second, t.milliseconds}),
                  (std::vector<int>{2028, 3, 1, 3, 0, 59, 59, 500}));
        // 500 + 600 ms makes 1100, so one second is carried and 100 ms remain. That second also
        // rolls 00:59:59 over to 01:00:00.
        clock.Advance(600);
        EXPECT_EQ(platform::TickCountMs(), 605u);
        EXPECT_EQ(platform::CalendarSeconds(), 1835481600);
        t = platform::LocalTimeNow();
        EXPECT_EQ((std::vector<int>{t.hour, t.minute, t.second, t.milliseconds}), (std::vector<int>{1, 0, 0, 100}));
    }
    EXPECT_GE(platform::MonotonicMs(), systemBefore);
    EXPECT_GT(platform::CalendarSeconds(), 1700000000);
}

TEST(Clock, TestClockCalendarAgreesWithTheCLibrary) {
    // Instants around leap days, century years and 1970, before it included.
    const int64_t seconds[] = {0, -1, 951782400, 951868799, 4107542399, -2208988800, 1709251199, 253402300799};
    // Among them are both ends of 29 February 2000, the last second of 28 February 2100, which is
    // no leap year, the first second of 1900 and the last of 9999.
    for (int64_t s : seconds) {
        SCOPED_TRACE(s);
        std::tm tm{};
        const std::time_t t = static_cast<std::time_t>(s);
        gmtime_r(&t, &tm);
        // The added 250 ms test rounding before 1970: second -1 becomes -750 ms, which must be
        // split downwards into second -1 and 250 ms. Division that rounds towards zero would give
        // second 0 and a negative remainder.
        const platform::LocalTime civil = testing_support::TestClock::CivilTime(s * 1000 + 250);
        EXPECT_EQ((std::vector<int>{civil.year, civil.month, civil.day, civil.dayOfWeek, civil.hour, civil.minute,
                                    civil.second, civil.milliseconds}),
                  (std::vector<int>{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday, tm.tm_hour, tm.tm_min,
                                    tm.tm_sec, 250}));
    }
}

TEST(UserHooks, CancelPollAndWaitCursor) {
    EXPECT_FALSE(platform::CancelRequested());
    // The poll says yes to one kind only, so the two checks below also show that the kind asked
    // for is passed on to it.
    platform::SetCancelPoll([](platform::CancelKind kind) { return kind == platform::CancelKind::EscapeOrLeftClick; });
    EXPECT_FALSE(platform::CancelRequested(platform::CancelKind::EscapeOnly));
    EXPECT_TRUE(platform::CancelRequested(platform::CancelKind::EscapeOrLeftClick));
    // An empty function removes the poll, after which nothing counts as cancelled.
    platform::SetCancelPoll({});
    EXPECT_FALSE(platform::CancelRequested(platform::CancelKind::EscapeOrLeftClick));

    int depth = 0;
    platform::SetWaitCursorHooks([&] { ++depth; }, [&] { --depth; });
    {
        platform::WaitCursor wait;
        EXPECT_EQ(depth, 1);
    }
    EXPECT_EQ(depth, 0);
    // The hooks hold a reference to depth, so they have to be removed before this test returns.
    platform::SetWaitCursorHooks({}, {});
}

TEST(UserHooks, AWorkerThreadNeitherPollsNorShowsTheWaitCursor) {
    int calls = 0;
    // The comma expression counts the call and then returns true, so a poll that was asked would
    // both raise calls and report a cancel.
    platform::SetCancelPoll([&](platform::CancelKind) { return ++calls, true; });
    platform::SetWaitCursorHooks([&] { ++calls; }, [&] { ++calls; });
    {
        platform::WorkerThreadScope worker;
        EXPECT_FALSE(platform::CancelRequested());
        platform::WaitCursor wait;
    }
    EXPECT_EQ(calls, 0);
    {
        // A cursor shown before the scope began is still taken away.
        platform::WaitCursor wait;
        // Locals are destroyed in reverse order, so this scope has ended when the cursor's
        // destructor runs. The two calls counted below are the cursor's show and hide.
        platform::WorkerThreadScope worker;
    }
    EXPECT_EQ(calls, 2);
    // Both worker scopes are over, so this thread asks the poll again and gets its true.
    EXPECT_TRUE(platform::CancelRequested());
    platform::SetCancelPoll({});
    platform::SetWaitCursorHooks({}, {});
}

// With the second allocation from now set to fail, one block of AllocateZeroed and then two of
// `allocate`: the first of those two fails and the other succeeds, so `allocate` counts toward
// the injected failure as AllocateZeroed does.
template <class Allocate, class Free>
void ExpectTheSecondAllocationFails(Allocate allocate, Free free) {
    platform::FailAllocationAfter(2);
    // This block always comes from AllocateZeroed, so the failure lands on the second request only
    // if both allocators share one countdown.
    void* first = platform::AllocateZeroed(16);
    void* second = allocate();
    void* third = allocate();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    platform::FreeZeroed(first);
    // A failed EXPECT lets the function go on, so third may still be null here.
    if (third) free(third);
}

TEST(ZeroedMemory, ZeroFilledAndInjectedFailure) {
    auto* block = static_cast<unsigned char*>(platform::AllocateZeroed(4096));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(block[i], 0);
    platform::FreeZeroed(block);

    ExpectTheSecondAllocationFails([] { return platform::AllocateZeroed(16); }, platform::FreeZeroed);
}

TEST(ZeroedMemory, LineAlignedBlocksStartOnALineReadAsZeroAndCountForInjectedFailures) {
    // Each size taken right after a block of that size was filled and freed, so that memory the
    // heap hands out again has to be cleared; sizes off a whole line, and one the heap maps.
    for (const size_t bytes : {size_t(0), size_t(1), size_t(63), size_t(64), size_t(16388), size_t(196800)}) {
        SCOPED_TRACE(testing::Message() << bytes << " bytes");
        // The 64 extra bytes give the zero-byte case something to fill as well.
        void* dirty = std::malloc(bytes + 64);
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xab, bytes + 64);
        // Kept: a fill just before a free is otherwise dropped as never read.
        asm volatile("" : : "r"(dirty) : "memory");
        std::free(dirty);
        auto* block = static_cast<unsigned char*>(platform::AllocateZeroedLineAligned(bytes));
        // A request for zero bytes must return a block too, not null.
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
        // Counting the bytes that are not zero gives one failure with a total instead of one for
        // each byte.
        size_t nonZero = 0;
        for (size_t i = 0; i < bytes; ++i) nonZero += block[i] != 0;
        EXPECT_EQ(nonZero, 0u);
        platform::FreeZeroed(block);
    }

    ExpectTheSecondAllocationFails([] { return platform::AllocateZeroedLineAligned(16); }, platform::FreeZeroed);
}

TEST(ZeroedMemory, PagesFromTheSystemReadAsZeroAndCountForInjectedFailures) {
    // Written in places, at both ends too, and read everywhere: ordinary and huge pages, sizes
    // on and off the huge-page boundaries, and blocks too small for a huge page.
    struct Case {
        size_t bytes;
        platform::PageSize size;
    };
    // With huge pages of 2 MiB, 6 MiB is three whole ones, 5 MiB and 12345 bytes end inside the
    // third, and 2 MiB less one byte falls just short of the first.
    const Case cases[] = {{size_t(6) << 20, platform::PageSize::Ordinary},
                          {size_t(6) << 20, platform::PageSize::Huge},
                          {(size_t(5) << 20) + 12345, platform::PageSize::Huge},
                          {(size_t(2) << 20) - 1, platform::PageSize::Huge},
                          {4096, platform::PageSize::Huge}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes, huge " << (c.size == platform::PageSize::Huge));
        // A neighbour mapped just before, which handing back the rest of a mapping must leave.
        auto* before = static_cast<unsigned char*>(platform::AllocateZeroedPages(4096));
        auto* block = static_cast<unsigned char*>(platform::AllocateZeroedPages(c.bytes, c.size));
        ASSERT_NE(before, nullptr);
        ASSERT_NE(block, nullptr);
        before[0] = 9;
        size_t written = 0;
        // One byte is set in each MiB, starting at offset 7, and the last byte is set after the
        // loop. For 6 MiB that is 6 + 1 = 7 written bytes. In none of the cases does the loop hit
        // the last byte, so the sum is exact and any further nonzero byte is memory that was not
        // cleared.
        for (size_t i = 7; i < c.bytes; i += 1 << 20, ++written) block[i] = 5;
        block[c.bytes - 1] = 5;
        ++written;
        size_t nonZero = 0;
        for (size_t i = 0; i < c.bytes; ++i) nonZero += block[i] != 0;
        EXPECT_EQ(nonZero, written);
        // Pages are given back with the size they were requested with, where FreeZeroed takes the
        // pointer alone.
        platform::FreeZeroedPages(block, c.bytes);
        // The neighbour has to be still mapped as well as unchanged; had it been unmapped along
        // with the block, this read would crash.
        EXPECT_EQ(before[0], 9);
        platform::FreeZeroedPages(before, 4096);
    }

    // The helper's free takes just a pointer, so the lambda supplies the size. The 4096 must match
    // in both lambdas.
    ExpectTheSecondAllocationFails([] { return platform::AllocateZeroedPages(4096); },
                                   [](void* block) { platform::FreeZeroedPages(block, 4096); });
}

}  // namespace
