// The automation object's methods of run control, wave files, editing, processing settings,
// configuration and calibration, called on an offscreen frame as a client's calls reach it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "analysis/CalibrationFile.h"
#include "analysis/TSpectralData.h"
#include "app/DdeCommandFixture.h"
#include "automation/AxnDispatch.h"
#include "automation/LiveAutomationObjects.h"
#include "automation/TQuorviaAxnClass.h"
#include "platform/core/IniFile.h"
#include "support/FrameRecordsAccess.h"

using namespace quorvia_kv;

namespace {

// A packed record's field, compared by value: a reference to it would be misaligned.
template <class T>
T ByValue(T value) {
    // EXPECT_EQ binds its arguments by reference; here it binds to this aligned copy.
    return value;
}

// Passed where a number is expected; since it fails each comparison, it shows whether a method
// tests for it at all.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The tests call the automation object directly and then look into the records of the frame it
// controls. Creating and releasing the object are paired around each test, and the count of live
// objects checks that pairing.
class AxnMethodsTest : public DdeCommandFixture {
protected:
    void SetUp() override {
        DdeCommandFixture::SetUp();
        // The count is global, so it is reset before the object is created; the check in TearDown
        // then concerns this test alone.
        g_LiveAutomationObjects = 0;
        TQuorviaAxnClass::s_pMainFrame = frame.get();
        ASSERT_EQ(CreateAutomationObject(&axn), S_OK);
    }
    void TearDown() override {
        axn->Release();
        // One release has to destroy the object. A count above 0 means that something still holds
        // a reference.
        EXPECT_EQ(g_LiveAutomationObjects, 0);
        DdeCommandFixture::TearDown();
    }
    // A 44.1 kHz stereo 16-bit wave of `frames`, open in Post Process mode.
    void OpenStereoWave(uint32_t frames = 44100) {
        OpenInPostProcess(WriteWave(WavePath("stereo.wav"), wavetest::Format(44100, 2, 2), frames));
    }
    // 0 stands both for no wave and for an open wave without frames, so a test that needs the
    // difference has to check the pointer.
    uint32_t Length() const { return RecordsOf(*frame).m_pWaveFile ? RecordsOf(*frame).m_pWaveFile->m_Length : 0; }

    IQuorvia_KV* axn = nullptr;
};

}  // namespace

TEST_F(AxnMethodsTest, EveryMethodAnswersEFailOnceTheFrameHasGone) {
    // This only clears the static pointer; the frame itself lives on until the fixture takes it
    // down.
    TQuorviaAxnClass::ForgetFrame(frame.get());
    EXPECT_EQ(TQuorviaAxnClass::s_pMainFrame, nullptr);
    // Walking the method table covers each registered method without naming it here.
    for (const AxnMethod& method : AxnMethods()) {
        // Values of the method's types, each 0 or empty.
        std::vector<platform::BusValue> in;
        // The signature has one letter for each argument, so one value is added for each letter;
        // letters other than i, n and d get an empty string.
        for (std::size_t i = 0; i < method.inSignature.size(); ++i) {
            switch (method.inSignature[i]) {
            case 'i': in.emplace_back(int32_t(0)); break;
            case 'n': in.emplace_back(int16_t(0)); break;
            case 'd': in.emplace_back(0.0); break;
            default: in.emplace_back(std::string()); break;
            }
        }
        std::vector<platform::BusValue> reply;
        // The test for the frame comes before the test of the arguments: StepBlocks(0), for one,
        // is an invalid argument while there is a frame.
        EXPECT_EQ(method.call(*axn, in, reply), E_FAIL) << method.name;
    }
}

TEST_F(AxnMethodsTest, RunControlRefusesWhatItsRowsRefuse) {
    // Modes run from 0 to 2, and the test goes through all three below.
    EXPECT_EQ(axn->SetMode(3), E_INVALIDARG);
    EXPECT_EQ(axn->SetMode(1), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_OperatingMode, kModeRecorder);
    EXPECT_EQ(axn->PauseRecorder(), E_FAIL);  // not running
    EXPECT_EQ(axn->SetMode(2), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_OperatingMode, kModePostProcess);
    EXPECT_EQ(axn->Record(), E_FAIL);
    EXPECT_EQ(axn->Play(), E_FAIL);
    EXPECT_EQ(axn->Run(), E_FAIL);  // Post Process without a wave

    // The format is the file's in Post Process mode: refused, after the stop.
    EXPECT_EQ(axn->SetChannels(1), S_OK);  // unchanged
    // The wave's format rules in this mode, so a valid count is a failure and the record keeps its
    // one channel. A count of 0 is an invalid argument in any case.
    EXPECT_EQ(axn->SetChannels(2), E_FAIL);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.Format.NumChannels, 1);
    EXPECT_EQ(axn->SetChannels(0), E_INVALIDARG);
    // Processing 4 needs two channels: refused here, it is accepted further down once the format
    // is stereo.
    EXPECT_EQ(axn->SetChannelProcessing(4), E_INVALIDARG);  // one channel
    EXPECT_EQ(axn->SetChannelProcessing(14), E_INVALIDARG);
    EXPECT_EQ(axn->SetSamplingPrecision(32), E_INVALIDARG);
    EXPECT_EQ(axn->SetSamplingRate(0), E_INVALIDARG);

    EXPECT_EQ(axn->SetMode(0), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_OperatingMode, kModeRealTime);
    // Starts from 32-bit float, so that choosing 24 bits has to change the sample size and clear
    // the float flag too.
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 4, true);
    EXPECT_EQ(axn->SetSamplingPrecision(24), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.Format.BytesPerSample, 3);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.Format.IsFloat, 0);
    EXPECT_EQ(axn->SetSamplingRate(44100), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.Format.SamplingRate, 44100u);
    EXPECT_EQ(axn->SetChannelProcessing(4), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.ChannelProcessing, 4);

    EXPECT_EQ(axn->Trigger(), E_FAIL);  // stopped
    EXPECT_EQ(axn->TriggerOn(), S_OK);
    // Switching the trigger on does not help: a manual trigger needs a run in progress.
    EXPECT_EQ(axn->Trigger(), E_FAIL);
    // 100 lies just outside the range, and the NaN after it is refused in the same way.
    EXPECT_EQ(axn->SetTriggerThreshold(100), E_INVALIDARG);
    EXPECT_EQ(axn->SetTriggerThreshold(kNaN), E_INVALIDARG);
    EXPECT_EQ(axn->SetTriggerThreshold(12.5f), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_Trigger.Threshold, 12.5f);

    // The missing link is reported before the null pointer is looked at, hence a failure and not
    // an invalid argument.
    EXPECT_EQ(axn->GetDigitalInputs(nullptr), E_FAIL);  // no module link
    EXPECT_EQ(axn->SetDigitalOutputs(7), E_FAIL);
    // A well-formed name that matches no device is a failure, while a two-letter name or null is
    // an invalid argument.
    EXPECT_EQ(axn->SetInputDevice("No Such Card", 0), E_FAIL);
    EXPECT_EQ(axn->SetInputDevice("US", 0), E_INVALIDARG);
    EXPECT_EQ(axn->SetInputDevice(nullptr, 0), E_INVALIDARG);
    // The second argument is checked even when the name is known. With 0 the name is resolved to
    // the device's index, here 1.
    EXPECT_EQ(axn->SetOutputDevice("HDMI Output", 2), E_INVALIDARG);
    EXPECT_EQ(axn->SetOutputDevice("HDMI Output", 0), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_Device.OutputDeviceIndex, 1);
    EXPECT_EQ(axn->SetDaqInputRange(8, 0, 0), E_INVALIDARG);
    // 16 is a range the call knows, so it passes the argument check that 8 does not and fails only
    // because of the device.
    EXPECT_EQ(axn->SetDaqInputRange(16, 1, 0), E_FAIL);  // the input is no module
}

TEST_F(AxnMethodsTest, RunLimitsAndCountersTakeOnlyValuesARunCanReach) {
    struct Row {
        int32_t mode, blocks;
        float seconds, delay;
        HRESULT result;
    };
    // Mode 1 needs a block count above 0, mode 2 a finite time above 0, and mode 3 does not exist.
    // The delay has to be finite even in mode 0, which has no limit.
    const Row rows[] = {
        {1, 0, 0, 0, E_INVALIDARG},    {2, 0, 0, 0, E_INVALIDARG},        {3, 1, 1, 0, E_INVALIDARG},
        {2, 0, kNaN, 0, E_INVALIDARG}, {2, 0, INFINITY, 0, E_INVALIDARG}, {0, 0, 0, INFINITY, E_INVALIDARG},
    };
    for (const Row& row : rows)
        EXPECT_EQ(axn->SetRunControl(row.mode, row.blocks, row.seconds, row.delay), row.result) << row.mode;
    // None of the refused rows may have stored its mode.
    EXPECT_EQ(RecordsOf(*frame).m_RunControl.Mode, RunControlSettings::Defaults().Mode);
    // A negative delay is not an error: it is stored as 0 and the delay is switched off.
    EXPECT_EQ(axn->SetRunControl(2, 0, 5.0f, -1.0f), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_RunControl.Mode, 2);
    EXPECT_EQ(RecordsOf(*frame).m_RunControl.LimitSeconds, 5.0f);
    EXPECT_EQ(RecordsOf(*frame).m_RunControl.RunDelaySeconds, 0.0f);
    EXPECT_EQ(RecordsOf(*frame).m_RunControl.bEnableRunDelay, 0);

    // The counters are written into the run record directly, since no run takes place in this
    // test. Their values differ, so a getter that reads the wrong one is noticed.
    RecordsOf(*frame).m_Run.m_OverloadCount[1] = 7;
    RecordsOf(*frame).m_Run.m_BlocksAnalysed = 12;
    RecordsOf(*frame).m_Run.m_TriggerCount = 3;
    int32_t value = 0;
    EXPECT_EQ(axn->GetOverloadCount(2, &value), E_INVALIDARG);
    EXPECT_EQ(axn->GetOverloadCount(1, nullptr), E_INVALIDARG);
    EXPECT_EQ(axn->GetOverloadCount(1, &value), S_OK);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(axn->ResetOverload(), S_OK);
    EXPECT_EQ(axn->GetOverloadCount(1, &value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(axn->GetFFTCount(&value), S_OK);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(axn->GetTriggerCount(&value), S_OK);
    EXPECT_EQ(value, 3);
    // value still holds 3 from the trigger count, so the 0 below has to come from this call.
    EXPECT_EQ(axn->IsRunning(&value), S_OK);
    EXPECT_EQ(value, 0);
}

TEST_F(AxnMethodsTest, OpenWaveFileRefusesABadNameBeforeClosingAnything) {
    OpenStereoWave();
    // Marked as changed so that closing it would lose edits; the flag and the pointer show
    // afterwards that it was not closed.
    RecordsOf(*frame).m_pWaveFile->m_bModified = 1;
    TWaveFile* open = RecordsOf(*frame).m_pWaveFile;
    for (const char* name : {"abc", "missing.wav", "/no/such/folder/x.wav"})
        EXPECT_EQ(axn->OpenWaveFile(name), E_INVALIDARG) << name;
    // Longer than the call accepts as a file name.
    EXPECT_EQ(axn->OpenWaveFile(std::string(300, 'a').c_str()), E_INVALIDARG);
    EXPECT_EQ(axn->OpenWaveFile(nullptr), E_INVALIDARG);
    // The same object and not merely the same name: the wave was neither closed nor opened again.
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, open);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_bModified, 1);

    // A FIFO is never opened: the call cannot hang on it.
    const std::string fifo = WavePath("pipe.wav");
    // Opening a FIFO for reading waits until something writes to it, so the kind of file has to be
    // checked before the open.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(axn->OpenWaveFile("pipe.wav"), E_INVALIDARG);

    // The changed file goes without a question when another opens.
    WriteWave(WavePath("other.wav"), wavetest::Format(48000, 1, 2), 4800);
    EXPECT_EQ(axn->OpenWaveFile("other.wav"), S_OK);
    ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
    // The bare name was looked up in the wave folder.
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_FileName, WavePath("other.wav"));
    // No message box came up, although the file replaced was marked as changed; a client's call
    // has nobody to answer one.
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(AxnMethodsTest, AFailedSaveKeepsTheWaveUnderItsOldName) {
    EXPECT_EQ(axn->SaveWaveFile("anything.wav"), S_OK);  // no wave: nothing done
    EXPECT_FALSE(std::filesystem::exists(WavePath("anything.wav")));
    OpenStereoWave(4410);
    const std::string before = RecordsOf(*frame).m_pWaveFile->m_FileName;
    // The target folder does not exist. Afterwards the wave must still be open with its old name
    // and its full 4410 frames.
    EXPECT_EQ(axn->SaveWaveFile("/no/such/folder/x.wav"), E_FAIL);
    ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_FileName, before);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_bUnnamed, 0);
    EXPECT_EQ(Length(), 4410u);
    // Drops any boxes that the failed save raised.
    boxes.Clear();

    EXPECT_EQ(axn->SaveWaveFile("copy.wav"), S_OK);
    EXPECT_TRUE(std::filesystem::exists(WavePath("copy.wav")));
    // After a successful save the open wave carries the new name, so later saves and edits concern
    // the copy.
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_FileName, WavePath("copy.wav"));
    EXPECT_EQ(axn->CloseWaveFile(), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
}

TEST_F(AxnMethodsTest, PositionSamplesAndMetadataOfTheOpenWave) {
    // The start values are ones no call would return, so a result left unwritten is noticed.
    float seconds = -1;
    int32_t samples = -1;
    EXPECT_EQ(axn->GetCurrentTime(&seconds), S_OK);
    EXPECT_EQ(seconds, 0.0f);
    EXPECT_EQ(axn->GetCurrentTime(nullptr), E_INVALIDARG);
    // Converting needs the wave's sampling rate, so it fails without one, whereas the position
    // simply reads as 0.
    EXPECT_EQ(axn->SecondsToSamples(0.5f, &samples), E_FAIL);
    char* text = nullptr;
    EXPECT_EQ(axn->GetMetadata(&text), E_FAIL);
    // Even on failure the call hands back an empty string, which the caller has to release with
    // free.
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    std::free(text);
    float level = -1;
    // Three energy levels exist, 0 to 2; without a run they read as 0 and do not fail.
    EXPECT_EQ(axn->GetEnergyLevel(2, &level), S_OK);
    EXPECT_EQ(level, 0.0f);
    EXPECT_EQ(axn->GetEnergyLevel(3, &level), E_INVALIDARG);

    OpenStereoWave(44100);
    EXPECT_EQ(axn->SecondsToSamples(0.5f, &samples), S_OK);
    EXPECT_EQ(samples, 22050);
    // A count beyond the result's type is refused, not wrapped to a negative one.
    samples = 7;
    // 1e12 s * 44100 is 4.41e16 samples, far above the int32_t limit of 2147483647. The 7 has to
    // survive, so nothing is written on refusal.
    EXPECT_EQ(axn->SecondsToSamples(1e12f, &samples), E_INVALIDARG);
    EXPECT_EQ(samples, 7);
    EXPECT_EQ(axn->SamplesToSeconds(22050, &seconds), S_OK);
    EXPECT_EQ(seconds, 0.5f);
    EXPECT_EQ(axn->GoToSample(11025), S_OK);
    EXPECT_EQ(axn->GetCurrentSample(&samples), S_OK);
    EXPECT_EQ(samples, 11025);
    EXPECT_EQ(axn->GetCurrentTime(&seconds), S_OK);
    // 11025 / 44100 is exactly a quarter, so the float compares equal.
    EXPECT_EQ(seconds, 0.25f);
    EXPECT_EQ(axn->GetTotalSamples(&samples), S_OK);
    EXPECT_EQ(samples, 44100);
    EXPECT_EQ(axn->FastForward(), S_OK);
    // The end position is the length itself, one past the last frame, 44099.
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_Position, 44100u);
    EXPECT_EQ(axn->Rewind(), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_Position, 0u);

    float value = 0;
    EXPECT_EQ(axn->GetWaveSample(2, 0.0f, &value), E_INVALIDARG);
    EXPECT_EQ(axn->GetWaveSampleAt(1, 100, &value), S_OK);
    // The call takes the channel before the frame; ReadSample takes them the other way round.
    EXPECT_EQ(value, RecordsOf(*frame).m_pWaveFile->ReadSample(100, 1, true));
    float max = 0, min = 0;
    EXPECT_EQ(axn->GetSegmentMaximum(0, 0, 1000, &max), S_OK);
    EXPECT_EQ(axn->GetSegmentMinimum(0, 0, 1000, &min), S_OK);
    EXPECT_GE(max, min);

    // 1999 bytes at most, never half a character: "é" is two.
    std::string multibyte = "x";
    while (multibyte.size() < 3000) multibyte += "\xC3\xA9";
    // One byte and 999 two-byte characters make exactly 1999. With a second single byte in front
    // only 998 fit, giving 1998, since the next character would be cut in half.
    EXPECT_EQ(axn->SetMetadata(multibyte.c_str()), S_OK);
    EXPECT_EQ(std::strlen(RecordsOf(*frame).m_pWaveFile->m_Metadata), 1999u);
    EXPECT_EQ(axn->SetMetadata(("x" + multibyte).c_str()), S_OK);
    EXPECT_EQ(std::strlen(RecordsOf(*frame).m_pWaveFile->m_Metadata), 1998u);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_bHasMetadata, 1);

    // Bytes that are no UTF-8 (a file written with Latin-1) reach the client as their characters.
    std::strcpy(RecordsOf(*frame).m_pWaveFile->m_Metadata, "caf\xE9");
    std::vector<platform::BusValue> reply;
    // The conversion happens on the dispatch path, so the method is called through its table
    // entry; the text is at index 1 of the reply.
    FindAxnMethod("GetMetadata")->call(*axn, {}, reply);
    EXPECT_EQ(std::get<std::string>(reply.at(1)), "caf\xC3\xA9");
}

TEST_F(AxnMethodsTest, StepBlocksAnalysesOneBlockAPassAndStaysStopped) {
    // The count is checked before the wave, which is not open yet.
    EXPECT_EQ(axn->StepBlocks(0), E_INVALIDARG);
    OpenStereoWave(44100);
    const uint32_t before = RecordsOf(*frame).m_pWaveFile->m_Position;
    EXPECT_EQ(axn->StepBlocks(3), S_OK);
    // The passes are finished when the call returns, with no run left behind.
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_GT(RecordsOf(*frame).m_pWaveFile->m_Position, before);
    const uint32_t afterThree = RecordsOf(*frame).m_pWaveFile->m_Position;
    EXPECT_EQ(axn->StepBlocks(1), S_OK);
    // The wave opens at frame 0 and each pass moves on by the same number of frames, so three
    // passes cover three steps and the fourth adds a third of that. The wave has to be long enough
    // for four.
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_Position - afterThree, afterThree / 3);
}

TEST_F(AxnMethodsTest, EditingChecksItsRangesAndClipsThemToTheWave) {
    EXPECT_EQ(axn->CutSegment(0, 1), E_FAIL);
    // Unlike a cut, a paste without a wave does nothing and reports success.
    EXPECT_EQ(axn->PasteSegment(0), S_OK);  // the Paste Insert command, without a wave
    OpenStereoWave(44100);
    EXPECT_EQ(axn->CutSegment(1.0f, 0.5f), E_INVALIDARG);
    EXPECT_EQ(Length(), 44100u);
    // A refused cut leaves the clipboard alone as well as the wave.
    EXPECT_TRUE(ClipboardWave().empty());
    // The start is clipped to 0 and the end frame is not included, so 1000 frames go: 44100 - 1000
    // = 43100.
    EXPECT_EQ(axn->CutSegmentSamples(-100, 1000), S_OK);
    EXPECT_EQ(Length(), 43100u);
    EXPECT_FALSE(ClipboardWave().empty());
    EXPECT_EQ(axn->MuteSegmentSamples(100, 0), E_INVALIDARG);
    EXPECT_EQ(axn->MuteSegmentSamples(0, 100), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->ReadSample(50, 0, true), 0.0f);

    // The clipboard holds the 1000 frames cut: pasted at the very end, and refused past it.
    const float duration = float(Length()) / 44100.0f;
    // The smallest float above the duration is already refused, which puts the limit exactly at
    // the end of the wave.
    EXPECT_EQ(axn->PasteSegment(std::nextafter(duration, 1e9f)), E_INVALIDARG);
    EXPECT_EQ(axn->PasteSegment(kNaN), E_INVALIDARG);
    EXPECT_EQ(axn->PasteSegmentAt(-1), E_INVALIDARG);
    // Pasting at the very end appends: 43100 + 1000 = 44100.
    EXPECT_EQ(axn->PasteSegment(duration), S_OK);
    EXPECT_EQ(Length(), 44100u);

    // The end is clipped to the wave, so the whole of it is cut and an empty wave remains.
    EXPECT_EQ(axn->CutSegmentSamples(0, int32_t(Length()) + 500), S_OK);
    EXPECT_EQ(Length(), 0u);

    EXPECT_EQ(axn->SetFilterChannel(3), E_FAIL);
    // Choosing channel 1 also switches the left filter off, since the choice sets both flags.
    EXPECT_EQ(axn->SetFilterChannel(1), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_FilterSettings.DoLeft, 0);
    EXPECT_EQ(RecordsOf(*frame).m_FilterSettings.DoRight, 1);
    EXPECT_EQ(axn->SetFilterFile("missing.flt"), E_INVALIDARG);
    // From here on, ranges that are reversed or have equal ends are refused, as is one with a NaN.
    EXPECT_EQ(axn->ComputeAverageSpectrumSamples(10, 5), E_INVALIDARG);
    EXPECT_EQ(axn->ComputeAverageSpectrum(1, 1), E_INVALIDARG);
    EXPECT_EQ(axn->BuildSpectrogram(2, 2), E_INVALIDARG);
    EXPECT_EQ(axn->BuildSurface(kNaN, 2), E_INVALIDARG);
    EXPECT_EQ(axn->ComputeHilbertEnvelope(0, 0), E_INVALIDARG);
}

TEST_F(AxnMethodsTest, ProcessingSettingsTakeTheValuesTheirRowsAllow) {
    // Sizes have to be powers of two from 32 to 1048576: 48 is no power of two, 16 is too small
    // and 2097152 too large. The last row leaves 32 in the record for the check after the loop.
    struct Row {
        int32_t size;
        HRESULT result;
    };
    for (const Row& row :
         {Row{48, E_INVALIDARG}, Row{16, E_INVALIDARG}, Row{2097152, E_INVALIDARG}, Row{1048576, S_OK}, Row{32, S_OK}})
        EXPECT_EQ(axn->SetFFTSize(row.size), row.result) << row.size;
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 32);

    RecordsOf(*frame).m_FftSettings.AverageMode = 0;
    // In mode 0 the size is a number of blocks, and 0 is raised to 1.
    EXPECT_EQ(axn->SetAverageSize(0), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.AverageBlocks, 1);
    EXPECT_EQ(axn->SetAverageSize(-1), E_INVALIDARG);
    EXPECT_EQ(axn->SetAverageMode(1), S_OK);
    // In mode 1 the same call sets the speed instead, and 9 is lowered to the maximum of 4.
    EXPECT_EQ(axn->SetAverageSize(9), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.AverageSpeed, 4);

    // The band number matters only for scale type 2, where 5 is refused and 12 accepted; type 1
    // takes the 5 without objection.
    EXPECT_EQ(axn->SetFrequencyScaling(0, 2, 5), E_INVALIDARG);
    EXPECT_EQ(axn->SetFrequencyScaling(0, 1, 5), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_Scaling[0].FreqScaleType, 1);
    EXPECT_EQ(axn->SetFrequencyScaling(1, 2, 12), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_Scaling[1].OctaveNumber, 12);
    EXPECT_EQ(axn->SetPeakHold(1, 5), E_INVALIDARG);
    EXPECT_EQ(axn->SetSmoothingWindow(12), E_INVALIDARG);
    EXPECT_EQ(axn->SetSmoothingWindow(3), S_OK);
    // The call has no channel argument, and the right channel's window follows it too.
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.SmoothingWindowR, 3);
    EXPECT_EQ(axn->SetDecimationRatio(51), E_INVALIDARG);
    EXPECT_EQ(axn->SetSpectrumWeighting(0, 4), E_INVALIDARG);
    EXPECT_EQ(axn->SetTotalPowerWeighting(1, 1), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_Scaling[1].TotalPowerWeighting, 1);
    EXPECT_EQ(axn->ResetAverage(4), E_INVALIDARG);
    EXPECT_EQ(axn->SetMicCompensationFile(0, "abc"), E_INVALIDARG);
    EXPECT_EQ(axn->SetMicCompensationFile(2, "mic.mic"), E_INVALIDARG);

    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    // The sign picks the channel, negative meaning channel 0, and the size is limited to 1000 ms:
    // at 48 kHz that is 48000 samples.
    EXPECT_EQ(axn->SetProcessingDelay(-2500), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.DelayChannel, 0);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.DelayTimeMsec, 1000.0f);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.DelaySamples, 48000);
    EXPECT_EQ(axn->SetProcessingDelay(kNaN), E_INVALIDARG);
    // The NaN left the earlier delay in place.
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.DelayTimeMsec, 1000.0f);
}

TEST_F(AxnMethodsTest, CalibrationFilesAndSwitches) {
    // Different levels for the two channels show which record went into which section.
    RecordsOf(*frame).m_Calibration[0].RefLevel = 94.0f;
    RecordsOf(*frame).m_Calibration[1].RefLevel = 114.0f;
    // The file gets both channels' records, each in its own section, although channel 1 is named.
    EXPECT_EQ(axn->SaveCalibration(1, "both.cal"), S_OK);
    const std::string file = Folder(kCalibrationFolder) + "/both.cal";
    EXPECT_EQ(platform::IniFile(file).ReadString("Calibration", "RefLevel", ""), "94.000000");
    EXPECT_EQ(platform::IniFile(file).ReadString("CalibrationR", "RefLevel", ""), "114.000000");

    // Overwritten so that a value restored by the load can be told from one left untouched.
    RecordsOf(*frame).m_Calibration[0].RefLevel = 1.0f;
    RecordsOf(*frame).m_Calibration[1].RefLevel = 2.0f;
    // Loading is for one channel: the right record gets its 114 back and the left one keeps its 1.
    EXPECT_EQ(axn->LoadCalibration(1, "both.cal"), S_OK);
    EXPECT_EQ(ByValue(RecordsOf(*frame).m_Calibration[0].RefLevel), 1.0f);
    EXPECT_EQ(ByValue(RecordsOf(*frame).m_Calibration[1].RefLevel), 114.0f);
    EXPECT_EQ(axn->LoadCalibration(0, "missing.cal"), E_INVALIDARG);
    EXPECT_EQ(axn->SaveCalibration(0, "/no/such/folder/x.cal"), E_FAIL);
    boxes.Clear();

    EXPECT_EQ(axn->LoadConfig("missing.cfg"), E_INVALIDARG);
    EXPECT_EQ(axn->SetDataLoggingFile(0, "new.txt"), E_INVALIDARG);
    // A log file has to exist already: new.txt was refused above, so this one is created before it
    // is chosen.
    std::ofstream(Folder(kLogFolder) + "/log.txt") << "x";
    EXPECT_EQ(axn->SetDataLoggingFile(1, "log.txt"), S_OK);
    // The record holds the full path, not the bare name the client gave.
    EXPECT_STREQ(RecordsOf(*frame).m_DataLogSettings.Channels[1].LogFileName,
                 (Folder(kLogFolder) + "/log.txt").c_str());
    EXPECT_EQ(RecordsOf(*frame).m_DataLogSettings.FilenameFormat, 2);

    RecordsOf(*frame).m_Calibration[0].IsEnabled = 1;
    log.Clear();
    EXPECT_EQ(axn->EnableCalibration(0), S_OK);  // already: nothing rebuilt
    EXPECT_EQ(axn->DisableCalibration(0), S_OK);
    EXPECT_EQ(ByValue(RecordsOf(*frame).m_Calibration[0].IsEnabled), 0);
    EXPECT_EQ(axn->EnableCalibration(2), E_INVALIDARG);

    // Channel 1 is a valid number but has no signal in a mono format, hence a failure; the NaN
    // level below is an invalid argument.
    EXPECT_EQ(axn->Calibrate(1, 94.0f), E_FAIL);  // a one-channel format
    EXPECT_EQ(axn->Calibrate(0, kNaN), E_INVALIDARG);
    EXPECT_EQ(axn->CalibrateToZeroDbr(2, 1000.0f), E_INVALIDARG);
}

TEST_F(AxnMethodsTest, AFailedCalibrationCaptureIsAFailureAndKeepsTheRecord) {
    // Makes the scripted port refuse to start, so that the capture never delivers a signal to
    // calibrate from.
    ports.script.startResult = false;
    RecordsOf(*frame).m_Calibration[0].RefLevel = 94.0f;
    RecordsOf(*frame).m_Calibration[0].IsEnabled = 0;
    EXPECT_EQ(axn->Calibrate(0, 114.0f), E_FAIL);
    // The new level of 114 is not stored, and calibration is not switched on by the attempt.
    EXPECT_EQ(ByValue(RecordsOf(*frame).m_Calibration[0].RefLevel), 94.0f);
    EXPECT_EQ(ByValue(RecordsOf(*frame).m_Calibration[0].IsEnabled), 0);
}

TEST_F(AxnMethodsTest, ZeroDbrInOctaveBandsTakesTheFrequencysBand) {
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 1, 2, false);
    RecordsOf(*frame).m_Scaling[0].FreqScaleType = 2;
    RecordsOf(*frame).m_Scaling[0].OctaveNumber = 3;
    // Without peak hold and calibration the frame asks nothing before it takes the reference.
    RecordsOf(*frame).m_SpectrumOpts[0].PeakHold = 0;
    RecordsOf(*frame).m_Calibration[0].IsEnabled = 0;
    // Builds the spectra from the settings above; the existing chain would not know of the octave
    // bands.
    frame->SetupProcessingChain();
    const TSpectralData* spectrum = RecordsOf(*frame).m_Chain.Spectrum(0);
    ASSERT_NE(spectrum, nullptr);
    ASSERT_TRUE(spectrum->IsOctaveMode());
    const unsigned band = spectrum->FrequencyToBand(1000.0f);
    // If the band and the narrowband bin had the same number, a mix-up of the two would go
    // unnoticed.
    ASSERT_NE(band, spectrum->FrequencyToNarrowbandBin(1000.0f));
    // The reference the frame takes from that band, as the spectrum view's own request makes it.
    const CalibrationSettings before[2] = {RecordsOf(*frame).m_Calibration[0], RecordsOf(*frame).m_Calibration[1]};
    frame->SetRelativeLevelReference(0, band, false);
    // The expected record. Both records are then put back and the chain rebuilt, so that the
    // automation call starts from the same state as the direct one did.
    const CalibrationSettings fromBand = RecordsOf(*frame).m_Calibration[0];
    RecordsOf(*frame).m_Calibration[0] = before[0];
    RecordsOf(*frame).m_Calibration[1] = before[1];
    frame->SetupProcessingChain();
    EXPECT_EQ(axn->CalibrateToZeroDbr(0, 1000.0f), S_OK);
    EXPECT_EQ(ByValue(RecordsOf(*frame).m_Calibration[0].IsEnabled), 1);
    // Compares the bytes of the two floats: the results have to be identical, and memcmp does not
    // need the packed field to be aligned.
    EXPECT_EQ(std::memcmp(&RecordsOf(*frame).m_Calibration[0].PctFullScale, &fromBand.PctFullScale, sizeof(float)), 0);
    EXPECT_EQ(axn->CalibrateToZeroDbr(1, 1000.0f), E_FAIL);  // no right spectrum
}
