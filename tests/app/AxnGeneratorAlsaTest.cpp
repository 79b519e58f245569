// The automation object's signal generator on the test ALSA devices: what it plays lands in the
// playback device's WAV file, whose spectrum numpy reads back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "app/PlayBuffers.h"
#include "app/RealPortRunFixture.h"
#include "audio/AlsaDeviceNumbers.h"
#include "audio/CSigGen.h"
#include "audio/GeneratorCodes.h"
#include "automation/LiveAutomationObjects.h"
#include "automation/TQuorviaAxnClass.h"
#include "support/FrameRecordsAccess.h"
#include "support/RunProgram.h"
#include "support/TestAlsaDevices.h"

using namespace quorvia_kv;
namespace fs = std::filesystem;

namespace {

// The methods under test reach the frame through a static pointer, so SetUp builds and configures
// the frame first, publishes its address and then creates the object. Each test starts with no
// generator window open.
class AxnGeneratorAlsaTest : public RealPortRunFixture {
protected:
    void SetUp() override {
        played = testing_support::UseTestAlsaDevices();
        RealPortRunFixture::SetUp();
        // A WAV file left by an earlier test would otherwise be read as this test's output.
        fs::remove(played);
        MakeFrame(kDriverWaveAudio, 0);
        // 48 kHz, one channel, 16-bit integer samples. Half of this rate, 24000 Hz, is the limit
        // the first test runs into.
        RecordsOf(*frame).m_FftSettings.Format.Set(48000, 1, 2, false);
        RecordsOf(*frame).m_Device.OutputDeviceIndex =
            alsa_test::DeviceNumber(platform::PcmDirection::Playback, "virt_out");
        g_LiveAutomationObjects = 0;
        TQuorviaAxnClass::s_pMainFrame = frame.get();
        ASSERT_EQ(CreateAutomationObject(&axn), S_OK);
    }
    void TearDown() override {
        // The object goes first, then the generator while its frame still exists, then the frame
        // with the base fixture. The second and third tests leave the generator open and rely on
        // this.
        axn->Release();
        if (frame) frame->DestroySignalGenerator();
        RealPortRunFixture::TearDown();
    }
    // The strongest frequency of the played file, as numpy finds it.
    double PlayedPeakHz() {
        const std::string out = dir.File("peak.txt");
        // The script keeps the largest power of two of samples, applies a Hann window and turns
        // the strongest bin into hertz: 100000 samples give n = 65536, so a bin is 0.73 Hz wide at
        // 48 kHz. It reads the samples as one sequence, which suits a mono file only.
        const std::string script =
            "import wave, sys, numpy as np\n"
            "w = wave.open(sys.argv[1], 'rb')\n"
            "x = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2').astype(float)\n"
            "n = 1 << int(np.log2(len(x)))\n"
            "s = np.abs(np.fft.rfft(x[:n] * np.hanning(n)))\n"
            "print(np.argmax(s) * w.getframerate() / n)\n";
        EXPECT_EQ(testing_support::RunProgram({QUORVEX_PYTHON3, "-c", script, played}, out), 0);
        // Stays 0 when the script printed no number, which then fails the caller's comparison.
        double hz = 0;
        std::ifstream(out) >> hz;
        return hz;
    }

    std::string played;
    IQuorvia_KV* axn = nullptr;
};

TEST_F(AxnGeneratorAlsaTest, AToneSetByTheClientPlaysThroughTheDevice) {
    EXPECT_EQ(axn->StartGenerator(), E_FAIL);  // no window
    EXPECT_EQ(axn->SetGeneratorTone(0, 1000), E_FAIL);
    // Stopping and closing succeed with nothing open, unlike starting or setting a tone.
    EXPECT_EQ(axn->StopGenerator(), S_OK);
    EXPECT_EQ(axn->CloseGenerator(), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pSigGen, nullptr);

    ASSERT_EQ(axn->OpenGenerator(), S_OK);
    // Kept to show below that a second open returns the same generator instead of building
    // another.
    CSigGen* generator = RecordsOf(*frame).m_Utilities.m_pSigGen;
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(axn->OpenGenerator(), S_OK);  // stays open
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pSigGen, generator);

    ASSERT_EQ(axn->SetGeneratorTone(0, 1000), S_OK);
    // The call returns with the build finished, so the start below plays the new tone.
    EXPECT_FALSE(generator->IsBuilding());
    // A reference into the frame's own record, so it also shows what the later calls store.
    const MultitoneSettings& tones = RecordsOf(*frame).m_GeneratorSettings.Left.Tones;
    EXPECT_EQ(RecordsOf(*frame).m_GeneratorSettings.Left.SigType, kWaveMultipleTones);
    EXPECT_EQ(tones.Tones[0].FreqHz, 1000.0f);
    EXPECT_EQ(tones.Tones[0].PwrDB, 0.0f);
    ASSERT_EQ(axn->StartGenerator(), S_OK);
    EXPECT_TRUE(generator->IsRunning());
    // Has to come between start and stop, so that the file holds the tone when its spectrum is
    // read.
    PlayBuffers(6);
    ASSERT_EQ(axn->StopGenerator(), S_OK);
    EXPECT_FALSE(generator->IsRunning());
    EXPECT_NEAR(PlayedPeakHz(), 1000.0, 2.0);

    // A tone above half the rate plays at half the rate; a negative one changes nothing.
    ASSERT_EQ(axn->SetGeneratorTone(0, 30000), S_OK);
    EXPECT_EQ(tones.Tones[0].FreqHz, 24000.0f);
    EXPECT_EQ(axn->SetGeneratorTone(0, -5), E_FAIL);
    EXPECT_EQ(tones.Tones[0].FreqHz, 24000.0f);
    // An unknown channel or a NaN is an invalid argument, while the negative frequency above is a
    // plain failure.
    EXPECT_EQ(axn->SetGeneratorTone(3, 1000), E_INVALIDARG);
    EXPECT_EQ(axn->SetGeneratorTone(0, std::numeric_limits<float>::quiet_NaN()), E_INVALIDARG);

    ASSERT_EQ(axn->CloseGenerator(), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pSigGen, nullptr);
}

TEST_F(AxnGeneratorAlsaTest, WaveformsLevelsAndToneTablesRebuildTheSignal) {
    ASSERT_EQ(axn->OpenGenerator(), S_OK);
    CSigGen* generator = RecordsOf(*frame).m_Utilities.m_pSigGen;
    ASSERT_NE(generator, nullptr);
    GeneratorSettings& settings = RecordsOf(*frame).m_GeneratorSettings;

    // With a valid channel an unknown type is a failure; a bad channel is an invalid argument.
    EXPECT_EQ(axn->SetGeneratorType(0, 17), E_FAIL);
    EXPECT_EQ(axn->SetGeneratorType(3, 1), E_INVALIDARG);
    ASSERT_EQ(axn->SetGeneratorType(1, kWaveMultipleTones), S_OK);
    EXPECT_EQ(settings.Right.SigType, kWaveMultipleTones);
    EXPECT_FALSE(generator->IsBuilding());

    // Levels: refused outside -120 to 0 dB, kept; a sound card's output in dB full scale.
    settings.OutputLevel = -6.0f;
    // Units 2 and option 0 differ from what an accepted level stores, 0 and 1, so a write by a
    // refused call would show.
    settings.OutputUnits = 2;
    settings.FSOption = 0;
    EXPECT_EQ(axn->SetGeneratorLevel(0, -130), E_FAIL);
    EXPECT_EQ(axn->SetGeneratorLevel(0, 1), E_FAIL);
    EXPECT_EQ(axn->SetGeneratorLevel(0, std::numeric_limits<float>::quiet_NaN()), E_INVALIDARG);
    EXPECT_EQ(axn->SetGeneratorLevel(3, -20), E_INVALIDARG);
    EXPECT_EQ(settings.OutputLevel, -6.0f);
    EXPECT_EQ(settings.OutputUnits, 2);
    // Channel 1 has its own level field, but the units and the full-scale option are single fields
    // that change with it.
    ASSERT_EQ(axn->SetGeneratorLevel(1, -20), S_OK);
    EXPECT_EQ(settings.OutputLevelR, -20.0f);
    EXPECT_EQ(settings.OutputLevel, -6.0f);
    EXPECT_EQ(settings.OutputUnits, 0);
    EXPECT_EQ(settings.FSOption, 1);
    EXPECT_FALSE(generator->IsBuilding());
    // Both channels: a rebuild alone.
    const uint32_t before = generator->GetSignalLength();
    settings.OutputUnits = 2;
    // Channel 2 succeeds without storing -40: the right level keeps its -20 and the units keep the
    // 2 set just above.
    ASSERT_EQ(axn->SetGeneratorLevel(2, -40), S_OK);
    EXPECT_EQ(settings.OutputUnits, 2);
    EXPECT_EQ(settings.OutputLevelR, -20.0f);
    EXPECT_EQ(generator->GetSignalLength(), before);
    EXPECT_FALSE(generator->IsBuilding());

    // A missing tone file gives the reader's defaults.
    MultitoneSettings& left = settings.Left.Tones;
    // A value no default has, so a load that did nothing would be noticed.
    left.Tones[0].FreqHz = 4321.0f;
    ASSERT_EQ(axn->LoadGeneratorTones(0, dir.File("missing.tones").c_str()), S_OK);
    EXPECT_EQ(left.Tones[0].FreqHz, 1000.0f);
    EXPECT_EQ(settings.Left.SigType, kWaveMultipleTones);
    const std::string tones = dir.File("two.tones");
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(tones) << "[Tones]\nFreqHz0=440.0\nToneEnable0=1\n";
    ASSERT_EQ(axn->LoadGeneratorTones(1, tones.c_str()), S_OK);
    EXPECT_EQ(settings.Right.Tones.Tones[0].FreqHz, 440.0f);
    EXPECT_EQ(settings.Right.SigType, kWaveMultipleTones);
    // A two-character name is refused outright, whereas the longer name of a missing file was
    // accepted above.
    EXPECT_EQ(axn->LoadGeneratorTones(1, "ab"), E_INVALIDARG);
    EXPECT_EQ(axn->LoadGeneratorTones(1, nullptr), E_INVALIDARG);
    EXPECT_EQ(axn->LoadGeneratorTones(3, tones.c_str()), E_INVALIDARG);
}

TEST_F(AxnGeneratorAlsaTest, TheModuleAsOutputTakesLevelsInDbv) {
    RecordsOf(*frame).m_Device.OutputDeviceIndex = alsa_test::DeviceNumber(platform::PcmDirection::Playback, "module");
    // Follows the change of device index, so that the output port belongs to the module when the
    // level is set.
    frame->CreateSoundPorts();
    ASSERT_NE(RecordsOf(*frame).m_SoundPorts.Output(), nullptr);
    ASSERT_EQ(axn->OpenGenerator(), S_OK);
    ASSERT_EQ(axn->SetGeneratorLevel(0, -20), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_GeneratorSettings.OutputLevel, -20.0f);
    // The same call on the sound card stored units 0 and option 1; here the level keeps its number
    // but is in dBV.
    EXPECT_EQ(RecordsOf(*frame).m_GeneratorSettings.OutputUnits, kUnitsDbvRms);
    EXPECT_EQ(RecordsOf(*frame).m_GeneratorSettings.FSOption, 0);
}

}  // namespace
