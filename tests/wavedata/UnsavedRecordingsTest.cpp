// Recordings left behind in the temporary folder: what a killed recorder leaves is found with
// its frames and date; what a running program holds (its recording, its working copy, its undo
// copy) and what holds no wave is not; only the copies and outputs a killed program left, which
// can be made again, are ever deleted.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <ctime>
#include <filesystem>
#include <map>

#include "support/TestTempDir.h"
#include "tests/wavedata/WaveFileTestSupport.h"
#include "wavedata/TemporaryWaveNames.h"
#include "wavedata/UnsavedRecordings.h"

namespace {

using namespace wavetest;

// A recorder that dies (no destructor, no save) after appending `blocks` blocks of 1000 frames.
std::string RecordAndDie(const std::string& folder, const TWaveFormat& format, int blocks) {
    const pid_t child = ::fork();
    if (child == 0) {
        auto* wave = new TWaveFile(format, false, folder);
        const std::vector<uint8_t> block = Frames(format, 1000);
        for (int i = 0; i < blocks; ++i)
            if (!wave->AppendNext(block.data(), uint32_t(block.size()))) ::_exit(2);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string newest;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (newest.empty() || std::filesystem::last_write_time(entry) > std::filesystem::last_write_time(newest))
            newest = entry.path().string();
    return newest;
}

TEST(UnsavedRecordings, WhatAKilledRecorderLeftIsFoundWithItsFramesAndKept) {
    testing_support::TestTempDir dir;
    const std::string folder = dir.Path().string();
    const std::string stereo = RecordAndDie(folder, Format(48000, 2, 2), 7);
    const std::string mono24 = RecordAndDie(folder, Format(44100, 1, 3), 3);
    // A half-written last frame does not count.
    { std::ofstream(mono24, std::ios::binary | std::ios::app).write("\1\2", 2); }
    ::truncate(mono24.c_str(), 44 + 3000 * 3 + 2);
    const std::vector<UnsavedRecording> found = FindUnsavedRecordings(folder);
    ASSERT_EQ(found.size(), 2u);
    std::map<std::string, uint32_t> frames;
    for (const UnsavedRecording& r : found) frames[r.path] = r.frames;
    EXPECT_EQ(frames[stereo], 7000u);
    EXPECT_EQ(frames[mono24], 3000u);
    struct stat info {};
    ASSERT_EQ(::stat(stereo.c_str(), &info), 0);
    const UnsavedRecording& first = found[0].path == stereo ? found[0] : found[1];
    EXPECT_EQ(first.modifiedTime, int64_t(info.st_mtime));

    // Named, each with its frames and date, in one message; and both still there after it.
    char date[64];
    std::tm local{};
    const std::time_t when = std::time_t(first.modifiedTime);
    ::localtime_r(&when, &local);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    const std::string message = UnsavedRecordingsMessage(found);
    EXPECT_NE(message.find("A recording that was not saved was found: " + stereo + ", 7000 frames, " + date +
                           ". It is kept there."),
              std::string::npos)
        << message;
    EXPECT_NE(message.find(mono24 + ", 3000 frames, "), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1);
    EXPECT_TRUE(std::filesystem::exists(stereo));
    EXPECT_TRUE(std::filesystem::exists(mono24));
}

// A working copy of a named file is one a later start may remove while it is the file's equal;
// frames written into it make it unsaved data, named as a recording is, until a save makes the
// named file its equal again. What a killed program left of each kind is told apart by name.
TEST(UnsavedRecordings, AWorkingCopyIsRemovableUntilItIsEditedAndAgainOnceSaved) {
    testing_support::TestTempDir dir;
    const std::string folder = dir.Path().string();
    const TWaveFormat format = Format(48000, 2, 2);
    const std::string named = dir.File("named.wav");
    {
        TWaveFile source(format, false, folder);
        const std::vector<uint8_t> block = Frames(format, 4000);
        ASSERT_TRUE(source.AppendNext(block.data(), uint32_t(block.size())));
        source.SetFileName(named);
        ASSERT_TRUE(source.Save());
    }
    const auto name = [](const TWaveFile& wave) { return std::filesystem::path(wave.m_WorkFileName).filename().string(); };
    TWaveFile opened(named, TWaveFile::kFileMode, true, folder);
    ASSERT_FALSE(opened.m_bError);
    EXPECT_TRUE(IsTemporaryWaveName(name(opened), WorkingFileKind::Copy)) << name(opened);
    opened.MuteSegment(100, 200);
    EXPECT_TRUE(IsTemporaryWaveName(name(opened), WorkingFileKind::Unsaved)) << name(opened);
    EXPECT_TRUE(std::filesystem::exists(opened.m_WorkFileName));
    ASSERT_TRUE(opened.Save());
    EXPECT_TRUE(IsTemporaryWaveName(name(opened), WorkingFileKind::Copy)) << name(opened);
    // The copy still works as the wave's file after both renames.
    EXPECT_EQ(AllFrames(opened).size(), size_t(4000) * 4);

    // Killed: an unedited copy and an output go, an edited copy stays and is named.
    for (const bool edit : {false, true}) {
        const pid_t child = ::fork();
        if (child == 0) {
            auto* copy = new TWaveFile(named, TWaveFile::kFileMode, true, folder);
            if (edit) copy->WriteSample(0, 0, 0.5f);
            auto* output = new TWaveFile(format, false, folder, WorkingFileKind::Output);
            const std::vector<uint8_t> block = Frames(format, 100);
            ::_exit(copy->m_bError || !output->AppendNext(block.data(), uint32_t(block.size())) ? 2 : 0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::vector<std::string> removed = RemoveLeftTemporaries(folder);
    EXPECT_EQ(removed.size(), 3u);
    for (const std::string& path : removed) EXPECT_FALSE(std::filesystem::exists(path)) << path;
    EXPECT_TRUE(std::filesystem::exists(opened.m_WorkFileName)) << "held open by this process";
    const std::vector<UnsavedRecording> left = FindUnsavedRecordings(folder);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].frames, 4000u);
    EXPECT_TRUE(std::filesystem::exists(named));
}

TEST(UnsavedRecordings, WhatARunningProgramHoldsOrWhatHoldsNoWaveIsNotNamed) {
    testing_support::TestTempDir dir;
    const std::string folder = dir.Path().string();
    const TWaveFormat format = Format(48000, 2, 2);
    // A recording that runs, and a wave opened through a working copy with an undo copy of an
    // edit: their files lie in the folder, held by this process.
    TWaveFile recording(format, false, folder);
    const std::vector<uint8_t> block = Frames(format, 1000);
    ASSERT_TRUE(recording.AppendNext(block.data(), uint32_t(block.size())));
    const std::string named = dir.File("named.wav");
    {
        TWaveFile source(format, false, folder);
        ASSERT_TRUE(source.AppendNext(block.data(), uint32_t(block.size())));
        source.SetFileName(named);
        ASSERT_TRUE(source.Save());
    }
    TWaveFile opened(named, TWaveFile::kFileMode, true, folder);
    ASSERT_FALSE(opened.m_bError);
    opened.SaveUndo(TWaveFile::kUndoOverwrite, 0, 500);
    ASSERT_TRUE(opened.m_bCanUndo);
    // Names of the program's kind that hold no wave, and a wave under another name.
    WriteBytes(dir.File("wavABCDEF.tmp"), std::vector<uint8_t>{'n', 'o', 't'});
    WriteBytes(dir.File("wavGHIJKL.tmp"), {});
    std::filesystem::copy_file(named, dir.File("other.tmp"));
    std::filesystem::create_directory(dir.File("wavMNOPQR.tmp"));
    EXPECT_EQ(FindUnsavedRecordings(folder).size(), 0u);
    EXPECT_EQ(FindUnsavedRecordings(dir.File("missing")).size(), 0u);
    EXPECT_EQ(UnsavedRecordingsMessage({}), "");
}

}  // namespace
