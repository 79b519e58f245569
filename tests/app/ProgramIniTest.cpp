/*
 * Checks how the main frame loads its folders, file options and configuration name from an ini
 * file and stores them again. A test typically writes ini text into its own temporary folder,
 * builds a CMainFrame, calls ReadProgramIni or WriteProgramIni, and inspects the frame's records
 * through RecordsOf. Building a frame already reads the program's own ini and destroying it writes
 * that ini, so the explicit calls use a separate file and the last tests of start and exit rely on
 * scope alone. A read fills two sets of folders together, the data paths and the working data
 * paths.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "analysis/TSpectralData.h"
#include "app/FrameFixture.h"
#include "app/TestFiles.h"
#include "platform/core/FixedText.h"
#include "platform/core/IniFile.h"
#include "support/FrameRecordsAccess.h"

namespace {

class ProgramIniTest : public FrameFixture {
protected:
    // Only a path: the file does not exist until a test writes it. The inherited dir is built
    // before this member, so the initializer may use it.
    std::string ini = dir.File("test.ini");
};

TEST_F(ProgramIniTest, NoFileGivesDefaultFoldersAndOptions) {
    CMainFrame f;
    // These four values differ from the defaults on purpose. Without them the checks below could
    // pass on what the constructor left, even if reading an absent file changed nothing.
    SetFolder(RecordsOf(f).m_DataPaths, kWaveFolder, "/elsewhere");
    RecordsOf(f).m_FileIo.WaveFileMode = 0;
    RecordsOf(f).m_FileIo.ApplyTimeStampToPlots = 1;
    RecordsOf(f).m_FftSettings.SamplingRateCorrectionFactor = 2.0f;
    f.ReadProgramIni(dir.File("absent.ini"));
    const std::string root = Root() + "opt/product/";
    EXPECT_EQ(GetFolder(RecordsOf(f).m_DataPaths, kWaveFolder), root + "wave");
    EXPECT_EQ(GetFolder(RecordsOf(f).m_WorkingDataPaths, kMacroFolder), root + "macro");
    EXPECT_EQ(RecordsOf(f).m_FileIo.WaveFileMode, 1);
    EXPECT_EQ(RecordsOf(f).m_FileIo.ApplyTimeStampToPlots, 0);
    EXPECT_EQ(RecordsOf(f).m_FileIo.MaxDiskRecordingSizeBytes, 2000000000);
    EXPECT_FLOAT_EQ(RecordsOf(f).m_FftSettings.SamplingRateCorrectionFactor, 1.0f);
}

TEST_F(ProgramIniTest, DefaultKeyDecidesWhetherSavedFoldersAreRead) {
    const struct {
        bool documentsInstall;
        const char* defaultValue;
        bool pathsRead;
    } cases[] = {{false, "0", true}, {false, "1", true}, {true, "0", true}, {true, "1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.documentsInstall ? "documents" : "program folder") + " Default=" + c.defaultValue);
        WriteFile(ini, std::string("[Install]\r\nDefault=") + c.defaultValue +
                           "\r\n[Paths]\r\nWav=/recordings\r\nMacro=/scripts\r\n");
        CMainFrame f;
        // Set after construction and before the read, because ReadProgramIni consults the flag
        // while it decides about the folders.
        RecordsOf(f).m_bWindowsInstall = c.documentsInstall ? 1 : 0;
        // A marker that survives only if the read leaves the folders alone, which tells a skipped
        // section from one replaced by defaults.
        SetFolder(RecordsOf(f).m_DataPaths, kWaveFolder, "/kept");
        f.ReadProgramIni(ini);
        EXPECT_EQ(GetFolder(RecordsOf(f).m_DataPaths, kWaveFolder), c.pathsRead ? "/recordings" : "/kept");
        if (c.pathsRead) {
            EXPECT_EQ(GetFolder(RecordsOf(f).m_DataPaths, kMacroFolder), "/scripts");
            EXPECT_EQ(GetFolder(RecordsOf(f).m_WorkingDataPaths, kWaveFolder), "/recordings");
            // A folder the file does not name gets its default.
            EXPECT_EQ(GetFolder(RecordsOf(f).m_DataPaths, kConfigFolder), Root() + "opt/product/config");
        }
    }
}

// Microphone-compensation and custom filter response files named without a folder are read
// from the folder the program ini gives, from the start.
TEST_F(ProgramIniTest, MicCompensationFolderFollowsTheFoldersRead) {
    {
        CMainFrame f;
        EXPECT_EQ(TSpectralData::GetMicCompensationFolder(), Root() + "opt/product/miccomp");
        WriteFile(ini, "[Paths]\r\nmic=/curves\r\n");
        f.ReadProgramIni(ini);
        EXPECT_EQ(TSpectralData::GetMicCompensationFolder(), "/curves");
    }
    // The folder is static in TSpectralData and outlives the frame. Setting it again after the
    // frame's scope keeps /curves from reaching later tests in the same process.
    TSpectralData::SetMicCompensationFolder("");
}

// The size is held between 1000000 and 2000000000 bytes. Text without a number ends at the lower
// bound and a negative number at the upper one. 99999999999 does not fit in 32 bits; had it
// wrapped it would become 1215752191, which lies inside the range, so this case tells a clamp from
// a wrap.
TEST_F(ProgramIniTest, DiskRecordingSizeIsClamped) {
    const struct {
        const char* text;
        int32_t bytes;
    } cases[] = {{"500", 1000000},           {"3000000000", 2000000000}, {"-1", 2000000000},
                 {"1500000000", 1500000000}, {"abc", 1000000},           {"99999999999", 2000000000}};
    for (const auto& c : cases) {
        WriteFile(ini, std::string("[FileIO]\r\nMaxDiskRecordingSizeBytes=") + c.text + "\r\n");
        CMainFrame f;
        f.ReadProgramIni(ini);
        EXPECT_EQ(RecordsOf(f).m_FileIo.MaxDiskRecordingSizeBytes, c.bytes) << c.text;
    }
}

TEST_F(ProgramIniTest, WriteThenReadGivesBackEverySetting) {
    CMainFrame a;
    // One slash and 258 letters make 259 characters, the longest value that is kept whole.
    const std::string longFolder = "/" + std::string(258, 'd');
    // Each folder gets its own number, so two folders swapped between write and read would show
    // up.
    for (int i = 0; i < kDataFolderCount; ++i)
        SetFolder(RecordsOf(a).m_DataPaths, static_cast<DataFolder>(i), "/data/" + std::to_string(i));
    SetFolder(RecordsOf(a).m_DataPaths, kLogFolder, longFolder);
    // The values are positional, in the order of the comparisons below. The ninth, 5000000, lies
    // within the clamped range and so must come back unchanged.
    RecordsOf(a).m_FileIo = FileIoSettings{0, 300, 0, 0, 3, 4, 0, 90, 5000000, 0, 0, 1, 0, 1};
    SetFixedText(RecordsOf(a).m_CurrentConfigName, "noise survey");
    a.WriteProgramIni(ini);

    // A second frame, built while the first is still alive, can have these settings only from the
    // file just written.
    CMainFrame b;
    b.ReadProgramIni(ini);
    for (int i = 0; i < kDataFolderCount; ++i) {
        DataFolder folder = static_cast<DataFolder>(i);
        EXPECT_EQ(GetFolder(RecordsOf(b).m_DataPaths, folder), GetFolder(RecordsOf(a).m_DataPaths, folder)) << i;
        EXPECT_EQ(GetFolder(RecordsOf(b).m_WorkingDataPaths, folder), GetFolder(RecordsOf(a).m_DataPaths, folder)) << i;
    }
    // The loop compares the two frames with each other, so a name cut in both would pass there.
    // This compares with the full text.
    EXPECT_EQ(GetFolder(RecordsOf(b).m_DataPaths, kLogFolder), longFolder);
    const FileIoSettings& x = RecordsOf(a).m_FileIo;
    const FileIoSettings& y = RecordsOf(b).m_FileIo;
    EXPECT_EQ(y.WaveFileMode, x.WaveFileMode);
    EXPECT_EQ(y.MaxRamRecordingTimeSecs, x.MaxRamRecordingTimeSecs);
    EXPECT_EQ(y.MakeBackup, x.MakeBackup);
    EXPECT_EQ(y.IncludeCalibrationData, x.IncludeCalibrationData);
    EXPECT_EQ(y.RecordIOBufferSizeSecs, x.RecordIOBufferSizeSecs);
    EXPECT_EQ(y.RealTimeIOBufferSizeSecs, x.RealTimeIOBufferSizeSecs);
    EXPECT_EQ(y.RealTimeWaveBufferEnableFlag, x.RealTimeWaveBufferEnableFlag);
    EXPECT_EQ(y.RealTimeWaveBufferLengthSecs, x.RealTimeWaveBufferLengthSecs);
    EXPECT_EQ(y.MaxDiskRecordingSizeBytes, x.MaxDiskRecordingSizeBytes);
    EXPECT_EQ(y.AutoReopenOnLaunch, x.AutoReopenOnLaunch);
    EXPECT_EQ(y.IncludeTimeStampData, x.IncludeTimeStampData);
    EXPECT_EQ(y.ApplyTimeStampToPlots, x.ApplyTimeStampToPlots);
    EXPECT_EQ(y.IncludeMetadata, x.IncludeMetadata);
    EXPECT_EQ(y.PromptMetadataOnSave, x.PromptMetadataOnSave);
    EXPECT_EQ(FixedText(RecordsOf(b).m_CurrentConfigName), "noise survey");

    // Written in their order, with Default always 0.
    const std::string text = ReadAll(ini);
    std::size_t last = 0;
    for (const char* key : {"[Install]\r\nDefault=0\r\n", "[Paths]\r\nWav=", "\r\nTmp=", "\r\nthd=", "\r\nfilter=",
                            "\r\nMacro=", "[FileIO]\r\nWaveFileMode=0\r\n", "MaxDiskRecordingSizeBytes=5000000\r\n",
                            "PromptMetadataOnSave=1\r\n", "[Config]\r\nCurrentConfigFile=noise survey\r\n"}) {
        std::size_t at = text.find(key);
        // Must stop the test here: npos is the largest size_t, so a missing key would pass the
        // order check that follows.
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GE(at, last) << key;
        last = at;
    }
}

TEST_F(ProgramIniTest, OtherPartsKeysAndCommentsSurviveAWrite) {
    const std::string foreign =
        "; written by hand\r\n"
        "[FileHistory]\r\n1=/data/a.wav\r\n2=/data/b.wav\r\n"
        "[DDE]\r\nServerName=bench\r\n"
        "[FileIO]\r\nHideLogo=TRUE\r\nWaveFileMode=0\r\n"
        "[Settings]\r\nSamplingRateCorrectionFactor=1.001\r\n"
        "[Filter]\r\nExportCoefficients=1\r\n";
    WriteFile(ini, foreign);
    CMainFrame f;
    f.ReadProgramIni(ini);
    EXPECT_FLOAT_EQ(RecordsOf(f).m_FftSettings.SamplingRateCorrectionFactor, 1.001f);
    // The file says 1.001, so a write that stored the factor would change the text checked at the
    // end.
    RecordsOf(f).m_FftSettings.SamplingRateCorrectionFactor = 1.0f;  // never written back
    f.WriteProgramIni(ini);

    const std::string text = ReadAll(ini);
    // Looked for in the raw text, since ReadString reaches keys and their values, not comment
    // lines.
    EXPECT_NE(text.find("; written by hand\r\n"), std::string::npos);
    platform::IniFile file(ini);
    EXPECT_EQ(file.ReadString("FileHistory", "1"), "/data/a.wav");
    EXPECT_EQ(file.ReadString("FileHistory", "2"), "/data/b.wav");
    EXPECT_EQ(file.ReadString("DDE", "ServerName"), "bench");
    EXPECT_EQ(file.ReadString("FileIO", "HideLogo"), "TRUE");
    EXPECT_EQ(file.ReadString("FileIO", "WaveFileMode"), "0");
    EXPECT_EQ(file.ReadString("Settings", "SamplingRateCorrectionFactor"), "1.001");
    EXPECT_EQ(file.ReadString("Filter", "ExportCoefficients"), "1");
}

TEST_F(ProgramIniTest, ProgramIniIsReadAtStartAndWrittenAtExit) {
    // The file has to be in place before the frame is built, as the constructor reads it.
    const std::string programIni = Root() + "opt/product/quorvex.ini";
    WriteFile(programIni,
              "[Paths]\r\nWav=/from/ini\r\n[FileIO]\r\nMaxRamRecordingTimeSecs=42\r\n"
              "[Config]\r\nCurrentConfigFile=field test\r\n");
    {
        CMainFrame f;
        EXPECT_EQ(GetFolder(RecordsOf(f).m_DataPaths, kWaveFolder), "/from/ini");
        EXPECT_EQ(GetFolder(RecordsOf(f).m_WorkingDataPaths, kWaveFolder), "/from/ini");
        EXPECT_EQ(RecordsOf(f).m_FileIo.MaxRamRecordingTimeSecs, 42);
        EXPECT_EQ(FixedText(RecordsOf(f).m_CurrentConfigName), "field test");
        // Changed from 42 so that the check after the scope can tell a write by the destructor
        // from the file left untouched.
        RecordsOf(f).m_FileIo.MaxRamRecordingTimeSecs = 43;
    }
    EXPECT_EQ(platform::IniFile(programIni).ReadString("FileIO", "MaxRamRecordingTimeSecs"), "43");
}

// A damaged folder or configuration name is kept as the next start reads it back: a value cut
// to 259 characters with blanks at the cut, or one in quotes within quotes, comes back the same
// from the program's own write, and a plain value stays as it is.
TEST_F(ProgramIniTest, ADamagedValueIsKeptAsItReadsBack) {
    // This is 249 characters. With 20 blanks and the tail the value has 273; the cut at 259 leaves
    // 10 blanks at the end, and removing those gives the 249 again.
    const std::string kept = "/data/" + std::string(243, 'p');
    const struct {
        std::string value;
        std::string expected;
    } cases[] = {
        {kept + std::string(20, ' ') + "tail", kept},
        {kept + std::string(20, '\t') + "tail", kept},
        {"\"\"/data/quoted\"\"", "/data/quoted"},
        {"  \"  /data/blanks  \"  ", "/data/blanks"},
        {"/data/plain", "/data/plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        WriteAll(ini, "[Paths]\r\nWav=" + c.value + "\r\n[Config]\r\nCurrentConfigFile=" + c.value + "\r\n");
        CMainFrame f;
        f.ReadProgramIni(ini);
        EXPECT_EQ(GetFolder(RecordsOf(f).m_DataPaths, kWaveFolder), c.expected);
        EXPECT_EQ(FixedText(RecordsOf(f).m_CurrentConfigName), c.expected);
        // The second round shows that the first read had already reached the final form. If a read
        // took off just one layer of quotes, the value would change again at each start.
        f.WriteProgramIni(ini);
        f.ReadProgramIni(ini);
        EXPECT_EQ(GetFolder(RecordsOf(f).m_DataPaths, kWaveFolder), c.expected);
        EXPECT_EQ(FixedText(RecordsOf(f).m_CurrentConfigName), c.expected);
    }
}

}  // namespace
