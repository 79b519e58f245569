/*
 * Tries an in-memory clipboard, first directly and then installed as the service that sessions
 * use. Data can be reached only between a successful Open and Close, so the checks open before
 * they read. The second test writes through a session, then looks in both the installed object and
 * the default to show which one took the block.
 */
#include <gtest/gtest.h>

#include "platform/core/ClipboardService.h"

namespace {

TEST(ClipboardService, HoldsBlocksByFormatBetweenOpenAndClose) {
    platform::InMemoryClipboard clipboard;
    EXPECT_FALSE(clipboard.SetData("a", {1}));  // not open
    ASSERT_TRUE(clipboard.Open());
    EXPECT_FALSE(clipboard.Open());  // one transfer at a time
    EXPECT_TRUE(clipboard.SetData("a", {1, 2}));
    EXPECT_TRUE(clipboard.SetData("b", {3}));
    EXPECT_TRUE(clipboard.SetData("a", {4}));  // replaces
    clipboard.Close();
    EXPECT_FALSE(clipboard.HasData("a"));
    ASSERT_TRUE(clipboard.Open());
    EXPECT_EQ(clipboard.GetData("a"), std::vector<uint8_t>{4});
    EXPECT_EQ(clipboard.GetData("b"), std::vector<uint8_t>{3});
    EXPECT_FALSE(clipboard.GetData("c").has_value());
    EXPECT_TRUE(clipboard.Empty());
    EXPECT_FALSE(clipboard.HasData("a"));
    clipboard.Close();
    clipboard.SetOpenFails(true);
    EXPECT_FALSE(clipboard.Open());
}

TEST(ClipboardService, InstalledServiceReplacesTheDefaultUntilRemoved) {
    platform::InMemoryClipboard other;
    // The previous service is kept to be put back, because other lives on this stack frame and
    // must not stay installed after it.
    platform::ClipboardService* previous = platform::SetClipboardService(&other);
    {
        // The inner block ends this session before other.Open() below, which would fail while a
        // transfer was still open.
        platform::ClipboardSession session;
        ASSERT_TRUE(session.IsOpen());
        session->SetData(platform::kClipboardWave, {9});
    }
    platform::SetClipboardService(previous);
    ASSERT_TRUE(other.Open());
    EXPECT_TRUE(other.HasData(platform::kClipboardWave));
    other.Close();
    platform::ClipboardSession session;
    ASSERT_TRUE(session.IsOpen());
    EXPECT_EQ(&platform::Clipboard(), &platform::DefaultClipboard());
    EXPECT_FALSE(session->HasData(platform::kClipboardWave));
}

}  // namespace
