/*
 * Builds a bare CMainFrame under the fixture and checks the state its constructor leaves, before
 * any window, port or wave exists. One test compares member addresses to pin the layout, then
 * reads the starting values and the pointers that must still be null. The other two set the
 * program's path, or an empty one, before making the frame, because the file names are already in
 * place once it is constructed. Each test makes its own frame, so they share only what the fixture
 * sets up.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/FrameFixture.h"
#include "audio/TDaqDevice.h"
#include "platform/core/FixedText.h"
#include "support/FrameRecordsAccess.h"

namespace {

using MembersTest = FrameFixture;

// The conversion to const void* gives members of unrelated types one common type, so their
// addresses fit in one list and can be compared.
const void* Addr(const void* p) { return p; }

TEST_F(MembersTest, ConstructsWithoutDisplayWithEveryBlockInDeclarationOrder) {
    CMainFrame frame;

    // One member of each block, in the order the blocks are declared. Other code reads the
    // frame's members directly and in place, so their order is part of the frame's contract.
    struct Block {
        const char* name;
        const void* address;
    };
    // The entries must stand in the order of the declarations. A new block belongs between its
    // neighbours here, or its place goes unchecked.
    const std::vector<Block> blocks = {
        {"main toolbar", Addr(&RecordsOf(frame).m_pToolbar)},
        {"secondary toolbar", Addr(&RecordsOf(frame).m_pToolbar2)},
        {"status bar", Addr(&RecordsOf(frame).m_pStatusbar)},
        {"bar visibility", Addr(&RecordsOf(frame).m_bShowToolbar)},
        {"operating mode", Addr(&RecordsOf(frame).m_OperatingMode)},
        {"analyzer settings", Addr(&RecordsOf(frame).m_FftSettings)},
        {"scaling", Addr(&RecordsOf(frame).m_Scaling)},
        {"calibration", Addr(&RecordsOf(frame).m_Calibration)},
        {"trigger", Addr(&RecordsOf(frame).m_Trigger)},
        {"wave filter", Addr(&RecordsOf(frame).m_FilterSettings)},
        {"device choice", Addr(&RecordsOf(frame).m_Device)},
        {"DAQ module link", Addr(&RecordsOf(frame).m_pDaqDevice)},
        {"run control", Addr(&RecordsOf(frame).m_RunControl)},
        {"run state", Addr(&RecordsOf(frame).m_Run)},
        {"remembered wave name", Addr(&RecordsOf(frame).m_OpenFileName)},
        {"current wave", Addr(&RecordsOf(frame).m_pWaveFile)},
        {"file I/O options", Addr(&RecordsOf(frame).m_FileIo)},
        {"playback copy", Addr(&RecordsOf(frame).m_pPlaybackWave)},
        {"processing chain", Addr(&RecordsOf(frame).m_Chain)},
        {"plot windows", Addr(&RecordsOf(frame).m_Views)},
        {"plot options", Addr(&RecordsOf(frame).m_SeriesOpts)},
        {"file names", Addr(&RecordsOf(frame).m_ProgramFilePath)},
        {"folders", Addr(&RecordsOf(frame).m_DataPaths)},
        {"current configuration name", Addr(&RecordsOf(frame).m_CurrentConfigName)},
        {"window placements", Addr(&RecordsOf(frame).m_WindowPlacements)},
        {"signal generator", Addr(&RecordsOf(frame).m_GeneratorSettings)},
        {"utility windows", Addr(&RecordsOf(frame).m_Utilities)},
        {"print options", Addr(&RecordsOf(frame).m_PrintOptions)},
    };
    // Comparing neighbours is enough: if each address is below the next, the whole list is in
    // order. A failure names the two blocks that are out of place.
    for (std::size_t i = 1; i < blocks.size(); ++i) {
        EXPECT_LT(blocks[i - 1].address, blocks[i].address)
            << blocks[i - 1].name << " must come before " << blocks[i].name;
    }

    // The sampling format the frame starts from, and nothing owned yet.
    EXPECT_EQ(RecordsOf(frame).m_OperatingMode, kModeRealTime);
    EXPECT_EQ(RecordsOf(frame).m_FftSettings.Format.SamplingRate, 48000u);
    EXPECT_EQ(RecordsOf(frame).m_FftSettings.Format.NumChannels, 1);
    EXPECT_EQ(RecordsOf(frame).m_FftSettings.Format.BytesPerSample, 2);
    EXPECT_EQ(RecordsOf(frame).m_FftSettings.Format.IsFloat, 0);
    // 32767 is 2^15 - 1, the largest value of the signed 2-byte integer samples set above.
    EXPECT_EQ(RecordsOf(frame).m_FftSettings.Format.MaxSample, 32767);
    // The array copies the pointers as they are at this moment, right after construction.
    const void* owned[] = {RecordsOf(frame).m_pToolbar,
                           RecordsOf(frame).m_pToolbar2,
                           RecordsOf(frame).m_pStatusbar,
                           RecordsOf(frame).m_SoundPorts.Input(),
                           RecordsOf(frame).m_SoundPorts.Output(),
                           RecordsOf(frame).m_pWaveFile,
                           RecordsOf(frame).m_pPlaybackWave,
                           RecordsOf(frame).m_Chain.Block(0),
                           RecordsOf(frame).m_Chain.Block(1),
                           RecordsOf(frame).m_Chain.Window(0),
                           RecordsOf(frame).m_Chain.Window(1),
                           RecordsOf(frame).m_Chain.Spectrum(0),
                           RecordsOf(frame).m_Chain.Spectrum(1),
                           RecordsOf(frame).m_Chain.Combined(),
                           RecordsOf(frame).m_Chain.Coherence(),
                           RecordsOf(frame).m_Views.m_pSeriesPlot,
                           RecordsOf(frame).m_Views.m_pSpectraPlot[0],
                           RecordsOf(frame).m_Views.m_pSpectraPlot[1],
                           RecordsOf(frame).m_Utilities.m_pSigGen,
                           RecordsOf(frame).m_Utilities.m_pMacro,
                           RecordsOf(frame).m_Utilities.m_pAlertsView,
                           RecordsOf(frame).m_pPrinterSetup};
    for (const void* p : owned) EXPECT_EQ(p, nullptr);
    // The module link is made at construction; without a module it stays closed.
    ASSERT_NE(RecordsOf(frame).m_pDaqDevice, nullptr);
    EXPECT_FALSE(RecordsOf(frame).m_pDaqDevice->IsOpen());
    EXPECT_EQ(RecordsOf(frame).m_pDaqDevice->DeviceCount(), 0);
    // These two start at 1, so a frame that was merely zeroed would fail here.
    EXPECT_EQ(RecordsOf(frame).m_Device.DaqInput.DAQ_InputGain, 1);
    EXPECT_EQ(RecordsOf(frame).m_Device.DAQ_PowerDownFlag, 1);
    EXPECT_EQ(RecordsOf(frame).m_Run.m_bRunning, 0);
    EXPECT_EQ(RecordsOf(frame).m_Run.m_bPlaybackRunning, 0);
    EXPECT_EQ(FixedText(RecordsOf(frame).m_CurrentConfigName), "");
}

TEST_F(MembersTest, ProgramFileNamesFollowTheProgramAndTheDataRoot) {
    // The path must be set before the frame is made, since nothing after construction asks for the
    // names to be worked out again.
    SetProgram("opt/product/bin/analyzer");
    CMainFrame frame;
    const std::string root = Root() + "opt/product/";
    EXPECT_EQ(FixedText(RecordsOf(frame).m_ProgramFilePath), programPath);
    EXPECT_EQ(FixedText(RecordsOf(frame).m_ProgramBaseName), "analyzer");
    // This file lies beside the program, and "Install.ini" is joined straight to the base name.
    // The data root is one level up: for opt/product/bin/analyzer it is opt/product/, where
    // analyzer.ini and analyzer.cfg lie.
    EXPECT_EQ(FixedText(RecordsOf(frame).m_InstallIniPath), Root() + "opt/product/bin/analyzerInstall.ini");
    EXPECT_EQ(FixedText(RecordsOf(frame).m_DataRoot), root);
    EXPECT_EQ(FixedText(RecordsOf(frame).m_ProgramIniPath), root + "analyzer.ini");
    EXPECT_EQ(FixedText(RecordsOf(frame).m_StartupConfigPath), root + "analyzer.cfg");
}

TEST_F(MembersTest, UnknownProgramPathKeepsTheDefaultBaseName) {
    platform::SetProgramFilePathProvider([] { return std::string(); });
    // Without a root the frame's files are relative to the current folder.
    std::filesystem::path previous = std::filesystem::current_path();
    // Relative names would otherwise resolve in whatever folder the tests were started from.
    std::filesystem::current_path(dir.Path());
    // The current folder belongs to the whole process, so it is put back however the test ends.
    // Being declared before the frame, this object is destroyed after it, and the frame goes while
    // the test's folder is still current.
    struct Back {
        std::filesystem::path to;
        ~Back() { std::filesystem::current_path(to); }
    } back{previous};
    CMainFrame frame;
    EXPECT_EQ(FixedText(RecordsOf(frame).m_ProgramBaseName), "quorvex");
    // With no program path there is no folder to put the install file in, so its name stays empty,
    // while the ini file still gets the default base name with no folder in front.
    EXPECT_EQ(FixedText(RecordsOf(frame).m_InstallIniPath), "");
    EXPECT_EQ(FixedText(RecordsOf(frame).m_ProgramIniPath), "quorvex.ini");
}

}  // namespace
