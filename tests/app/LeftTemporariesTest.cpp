// What a decimation killed with kill -9 leaves in the temporary folder (the working copy of its
// source, its partial output) goes at the next start of the only running instance, while a
// killed recording there stays and is named; nothing goes while another instance runs, and no
// file of the user's, nor anything the program holds open.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/RecordingFrame.h"
#include "platform/ipc/PeerInstances.h"
#include "support/FrameRecordsAccess.h"
#include "support/PrivateSessionBus.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestInstancePeer.h"
#include "tests/wavedata/WaveFileTestSupport.h"
#include "wavedata/FileDecimationPass.h"
#include "wavedata/TWaveFile.h"

namespace fs = std::filesystem;

namespace {

using wavetest::Format;
using wavetest::Frames;
using wavetest::FolderEntries;

class LeftTemporariesTest : public RecordingFrameFixture {
protected:
    void SetUp() override {
        RecordingFrameFixture::SetUp();
        bus = std::make_unique<testing_support::PrivateSessionBus>(dir.File("bus"),
                                                                   std::map<std::string, std::string>{});
        ASSERT_TRUE(bus->Running());
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->Address().c_str(), 1);
        // The temporary files lie in the wave folder, beside the user's own files.
        temp = GetFolder(RecordsOf(*frame).m_DataPaths, kTempFolder);
        ASSERT_EQ(temp, GetFolder(RecordsOf(*frame).m_DataPaths, kWaveFolder));
        fs::create_directories(temp);
        source = temp + "/source.wav";
        auto wave = wavetest::NewWave(Format(48000, 2, 2), Frames(Format(48000, 2, 2), 20000), temp, source, false);
        ASSERT_TRUE(wave->Save());
    }
    void TearDown() override {
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        RecordingFrameFixture::TearDown();
    }

    // A process that dies by kill -9 in the middle of `work`, without destructors or saves.
    static void Die(const std::function<void()>& work) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            work();
            ::_exit(3);  // the work did not reach its kill
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
    // File > Decimate of the source opened in hard-disk mode through a working copy, killed at
    // 40 % of its blocks.
    void DecimateAndDie() {
        Die([this] {
            auto* wave = new TWaveFile(source, TWaveFile::kFileMode, true, temp);
            if (wave->m_bError) ::_exit(2);
            DecimationRequest request;
            request.targetName = temp + "/decimated.wav";
            request.lowPass = false;
            request.tempFolder = temp;
            DecimationProgress progress;
            progress.step = [](int percent) {
                if (percent >= 40) ::raise(SIGKILL);
            };
            DecimateWaveFile(wave, request, progress);
        });
    }
    // A disk recording killed after its third block.
    void RecordAndDie() {
        Die([this] {
            const TWaveFormat format = Format(48000, 2, 2);
            auto* wave = new TWaveFile(format, false, temp);
            const std::vector<uint8_t> block = Frames(format, 1000);
            for (int i = 0; i < 3; ++i)
                if (!wave->AppendNext(block.data(), uint32_t(block.size()))) ::_exit(2);
            ::raise(SIGKILL);
        });
    }
    // The names in the folder that were not there before.
    std::vector<std::string> Added(const std::vector<std::string>& before) const {
        std::vector<std::string> added;
        for (const std::string& name : FolderEntries(temp))
            if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
        return added;
    }
    // The user's own files whose names look like the program's, and a link to a file of theirs.
    void PlaceUsersLookAlikes() {
        wavetest::WriteBytes(temp + "/wavNOTES.copy.tmp.txt", {'a'});
        wavetest::WriteBytes(temp + "/notes.part.tmp", {'b'});
        fs::create_symlink(source, temp + "/wavLINK01.copy.tmp");
    }

    std::unique_ptr<testing_support::PrivateSessionBus> bus;
    testing_support::ScriptedMessageBoxPresenter boxes;
    std::string temp;
    std::string source;
};

TEST_F(LeftTemporariesTest, TheNextStartRemovesWhatAKilledDecimationLeftAndKeepsAKilledRecording) {
    PlaceUsersLookAlikes();
    const std::vector<std::string> users = FolderEntries(temp);
    RecordAndDie();
    const std::vector<std::string> recording = Added(users);
    ASSERT_EQ(recording.size(), 1u);
    DecimateAndDie();
    ASSERT_EQ(Added(users).size(), 3u) << "the recording, the source's working copy and the partial output";

    MakeWindow();
    ASSERT_NE(RecordsOf(*frame).m_pInstancePeers, nullptr);
    frame->ReportUnsavedRecordings();
    EXPECT_EQ(Added(users), recording);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0].rfind("A recording that was not saved was found: " + temp + "/" + recording[0] +
                                         ", 3000 frames, ",
                                     0),
              0u)
        << boxes.Texts()[0];
    EXPECT_EQ(wavetest::ReadBytes(temp + "/wavLINK01.copy.tmp"), wavetest::ReadBytes(source));
}

TEST_F(LeftTemporariesTest, NothingIsRemovedWhileAnotherInstanceRunsOrWhatAnInstanceHoldsOpen) {
    DecimateAndDie();
    const std::vector<std::string> left = FolderEntries(temp);
    MakeWindow();
    ASSERT_NE(RecordsOf(*frame).m_pInstancePeers, nullptr);
    {
        testing_support::CallRecord record;
        testing_support::TestPeer other(bus->Address(), std::string(platform::kInstanceNamePrefix) + "2", true,
                                        record);
        ASSERT_TRUE(other.Owned());
        frame->ReportUnsavedRecordings();
        EXPECT_EQ(FolderEntries(temp), left);
    }
    // Alone again, with a working copy and an output of its own open: only the killed one's go.
    TWaveFile opened(source, TWaveFile::kFileMode, true, temp);
    ASSERT_FALSE(opened.m_bError);
    TWaveFile output(Format(48000, 2, 2), false, temp, WorkingFileKind::Output);
    ASSERT_FALSE(output.m_bError);
    frame->ReportUnsavedRecordings();
    const std::vector<std::string> now = FolderEntries(temp);
    EXPECT_EQ(now.size(), 3u);  // the source and the two held files
    EXPECT_TRUE(fs::exists(opened.m_WorkFileName));
    EXPECT_TRUE(fs::exists(output.m_WorkFileName));
}

}  // namespace
