// A machine without a sound card, whose ALSA configuration defines nothing but the "null"
// device: no capture device is listed, and Run says that there is none and starts nothing.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/RealPortRunFixture.h"
#include "platform/audio/AudioDeviceList.h"
#include "support/FrameRecordsAccess.h"

namespace {

class NoCaptureDeviceTest : public RealPortRunFixture {
protected:
    void SetUp() override {
        RealPortRunFixture::SetUp();
        const std::string home = dir.File("home");
        std::filesystem::create_directories(home);
        std::ofstream(home + "/.asoundrc") << "pcm.null { type null }\n";
        setenv("HOME", home.c_str(), 1);
        // ALSA keeps the configuration it read first: it reads this one from now on.
        using FreeConfig = int (*)();
        if (auto freeConfig = reinterpret_cast<FreeConfig>(dlsym(RTLD_DEFAULT, "snd_config_update_free_global")))
            freeConfig();
    }
};

TEST_F(NoCaptureDeviceTest, NoDeviceIsListedAndRunSaysSoAndStaysStopped) {
    EXPECT_TRUE(platform::SystemAudioDevices(platform::PcmDirection::Capture).empty());
    EXPECT_TRUE(platform::PcmCapturesNothing("null"));

    MakeFrame(kDriverWaveAudio, 0);
    frame->CreateSoundPorts();
    for (int attempt = 0; attempt < 2; ++attempt) {
        boxes.Clear();
        frame->OnRun();
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{
                                     "No Sound Cards were detected on your system.  Please check the device options.\r\r"
                                     "Looked for: the ALSA capture devices."});
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
        EXPECT_FALSE(frame->IsTimerSet(kAcquisitionTimer));
    }
}

}  // namespace
