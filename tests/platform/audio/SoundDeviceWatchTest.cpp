/*
 * Creates, rewrites and removes files in a temporary folder that stands for the device folder, and
 * checks when SoundDeviceWatch calls its handler. Changes are noticed when Poll is called, so each
 * test makes its changes first and then polls; Poll's result tells whether there was a notice.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/SoundDeviceWatch.h"
#include "support/TestTempDir.h"

namespace {

TEST(SoundDeviceWatch, NodesMadeOrRemovedGiveOneNoticeEach) {
    testing_support::TestTempDir dir;
    int notices = 0;
    platform::SoundDeviceWatch watch([&] { ++notices; }, dir.Path().string());
    ASSERT_GE(watch.Fd(), 0);
    EXPECT_FALSE(watch.Poll());  // nothing yet

    std::ofstream(dir.File("pcmC1D0c")).put('x');
    std::ofstream(dir.File("controlC1")).put('x');
    EXPECT_TRUE(watch.Poll());
    EXPECT_EQ(notices, 1);  // one notice for the burst

    std::ofstream(dir.File("controlC1")).put('y');  // a node written to: no change of devices
    EXPECT_FALSE(watch.Poll());
    std::filesystem::remove(dir.File("pcmC1D0c"));
    EXPECT_TRUE(watch.Poll());
    EXPECT_EQ(notices, 2);
}

TEST(SoundDeviceWatch, NothingIsWatchedWhereTheFolderDoesNotExist) {
    testing_support::TestTempDir dir;
    int notices = 0;
    platform::SoundDeviceWatch watch([&] { ++notices; }, dir.File("snd"));
    EXPECT_EQ(watch.Fd(), -1);
    // The folder appears after the watch was constructed, and the watch must not pick it up late.
    std::filesystem::create_directory(dir.File("snd"));
    std::ofstream(dir.File("snd/pcmC0D0p")).put('x');
    EXPECT_FALSE(watch.Poll());
    EXPECT_EQ(notices, 0);
}

}  // namespace
