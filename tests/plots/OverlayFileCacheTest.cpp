// Overlay files kept between loads: a kept curve is handed out again only while its file is the
// one read, and every change a file can undergo is seen at the next load.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "analysis/ScalingSettings.h"
#include "plots/OverlayFileCache.h"
#include "plots/TOverlayData.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"

namespace {

namespace fs = std::filesystem;

// Three points at one level: the file is the same size whatever single digit the level is.
std::string Curve(int level) {
    return ";Limit\n100\t-" + std::to_string(level) + "\n200\t-" + std::to_string(level) + "\n300\t-" +
           std::to_string(level) + "\n";
}

class OverlayFileCacheTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir.File(name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }
    // Moves the file's modification time an hour back: a file no one touches now.
    static void Age(const std::string& path, std::chrono::minutes back = std::chrono::minutes(60)) {
        fs::last_write_time(path, fs::file_time_type::clock::now() - back);
    }

    testing_support::TestTempDir dir;
    testing_support::ScriptedMessageBoxPresenter boxes;
    OverlayFileCache cache;
};

TEST_F(OverlayFileCacheTest, AnUnchangedFileIsReadOnceAndEveryChangeIsSeen) {
    const std::string path = Write("L1.ovl", Curve(5));
    Age(path);
    const TOverlayData* first = &cache.Load(path, 0.0f, 0);
    ASSERT_TRUE(first->HasCurve());
    EXPECT_FLOAT_EQ(first->LevelAt(200.0f), -5.0f);

    // New bytes of the same size behind the old time and inode: the kept curve, which shows that
    // the file was not read again.
    const fs::file_time_type aged = fs::last_write_time(path);
    Write("L1.ovl", Curve(6));
    fs::last_write_time(path, aged);
    EXPECT_EQ(&cache.Load(path, 0.0f, 0), first);
    EXPECT_FLOAT_EQ(cache.Load(path, 0.0f, 0).LevelAt(200.0f), -5.0f);

    struct Change {
        const char* what;
        std::function<void()> make;
        float level;  // at 200 Hz after the change
    };
    const Change changes[] = {
        {"a later modification time", [&] { Age(path, std::chrono::minutes(30)); }, -6.0f},
        {"a file put in its place under the same time",
         [&] {
             const fs::file_time_type time = fs::last_write_time(path);
             const std::string other = Write("other.ovl", Curve(7));
             fs::last_write_time(other, time);
             fs::rename(other, path);
         },
         -7.0f},
        {"another size",
         [&] {
             Write("L1.ovl", Curve(8) + "400\t-8\n");
             Age(path);
         },
         -8.0f},
        {"a file written just now", [&] { Write("L1.ovl", Curve(9)); }, -9.0f},
        // File times are coarse: a second rewrite in the same tick keeps time, size and inode.
        {"a rewrite of the same size within the same file time",
         [&] {
             const fs::file_time_type time = fs::last_write_time(path);
             Write("L1.ovl", Curve(3));
             fs::last_write_time(path, time);
         },
         -3.0f},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.make();
        EXPECT_FLOAT_EQ(cache.Load(path, 0.0f, 0).LevelAt(200.0f), c.level);
    }
}

TEST_F(OverlayFileCacheTest, OffsetsScalesAndMissingFilesAreReadAsAsked) {
    const std::string path = Write("L2.ovl", Curve(5));
    Age(path);
    EXPECT_FLOAT_EQ(cache.Load(path, 0.0f, 0).LevelAt(200.0f), -5.0f);
    EXPECT_FLOAT_EQ(cache.Load(path, 3.0f, 0).LevelAt(200.0f), -2.0f);
    EXPECT_EQ(cache.Load(path, 0.0f, kFreqScaleOctave).m_PointCount, 9u) << "three points a band";
    EXPECT_EQ(cache.Load(path, 0.0f, 0).m_PointCount, 3u);

    const std::string missing = dir.File("L3.ovl");
    EXPECT_EQ(cache.Load(missing, 0.0f, 0).m_bError, 1);
    Write("L3.ovl", Curve(3));
    EXPECT_FLOAT_EQ(cache.Load(missing, 0.0f, 0).LevelAt(200.0f), -3.0f);
    fs::remove(missing);
    EXPECT_EQ(cache.Load(missing, 0.0f, 0).m_bError, 1) << "a deleted file is no curve any more";

    // More files than it keeps: the first are read again, correctly.
    for (int n = 0; n < int(OverlayFileCache::kMaxFiles) + 3; ++n) {
        const std::string file = Write("many" + std::to_string(n) + ".ovl", Curve(n % 9 + 1));
        Age(file);
        EXPECT_FLOAT_EQ(cache.Load(file, 0.0f, 0).LevelAt(200.0f), -float(n % 9 + 1));
    }
    EXPECT_FLOAT_EQ(cache.Load(dir.File("many0.ovl"), 0.0f, 0).LevelAt(200.0f), -1.0f);
}

TEST_F(OverlayFileCacheTest, AFaultyFileIsToldOnceWhileItStaysTheSame) {
    const std::string path = Write("L4.ovl", ";bad\n100\t-1\n200\t-2\n150\t-3\n");
    Age(path);
    for (int block = 0; block < 5; ++block) EXPECT_EQ(cache.Load(path, 0.0f, 0).m_bError, 1);
    EXPECT_EQ(boxes.Texts().size(), 1u);
    Write("L4.ovl", Curve(2));
    EXPECT_TRUE(cache.Load(path, 0.0f, 0).HasCurve());
}

}  // namespace
