// File > Set Paths and File > File I/O Options through the frame's commands, their dialogs
// answered by id: the default folders, a missing folder named with its error code, a new root
// made with its sub-folders and written to the program ini (read back by Python), the limits of
// the file I/O fields, the RAM / Hard Disk enabling, and the refusal while a wave is open.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CFileIOoptionsDlg.h"
#include "app/CSetPathsDlg.h"
#include "app/CToolbar.h"
#include "app/FrameFixture.h"
#include "app/ScriptedDialogs.h"
#include "platform/core/FixedText.h"
#include "platform/core/MainWindow.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FrameWindow.h"
#include "support/FrameRecordsAccess.h"
#include "support/QtTestApp.h"
#include "support/RunProgram.h"
#include "support/ScriptedFileDialogPresenter.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "wavedata/TWaveFile.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScriptedDialogs;

// Builds a frame on top of the temporary folders of FrameFixture. The members dialogs and boxes
// are constructed before SetUp creates the frame, and TearDown destroys the frame first, while the
// folder providers are still set.
class FolderDialogsTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        testing_support::QtTestApp();
        platform::SetDesktopSizeProvider([] { return platform::ScreenSize{1280, 800}; });
        frame = std::make_unique<CMainFrame>();
    }
    void TearDown() override {
        frame.reset();
        // Widgets released with deleteLater wait for an event loop, and none runs here, so their
        // deletion is forced now, before the providers are cleared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::SetDesktopSizeProvider({});
        FrameFixture::TearDown();
    }
    std::string Field(QDialog& dialog, DataFolder folder) {
        return platform::GetControlText(dialog, CSetPathsDlg::FieldId(folder));
    }

    ScriptedDialogs dialogs;
    testing_support::ScriptedMessageBoxPresenter boxes;
    std::unique_ptr<CMainFrame> frame;
};

// The queued lambda plays the user and runs inside OnCommand. Defaults fills the fields, OK is
// refused because the wave folder is missing, and Cancel then ends the dialog.
TEST_F(FolderDialogsTest, SetPathsDefaultsAndAMissingFolderThatKeepsTheDialogOpen) {
    const std::string root = std::string(FixedText(RecordsOf(*frame).m_DataRoot));
    // A full copy, compared byte by byte at the end to show that neither Defaults nor the refused
    // OK reached the records.
    const DataPaths before = RecordsOf(*frame).m_DataPaths;
    int okResult = -1;
    dialogs.Queue([&](QDialog& dialog) {
        EXPECT_EQ(Field(dialog, kWaveFolder), GetFolder(before, kWaveFolder));
        platform::FindControl<QAbstractButton>(&dialog, CSetPathsDlg::kDefaultsButton)->click();
        EXPECT_EQ(Field(dialog, kMacroFolder), root + "macro");
        EXPECT_EQ(Field(dialog, kThdFolder), root + "Thd");
        EXPECT_EQ(Field(dialog, kTempFolder), root + "wave");
        platform::FindControl<QAbstractButton>(&dialog, CSetPathsDlg::kOkButton)->click();
        // Read before Cancel is pressed, since Cancel sets a result of its own.
        okResult = dialog.result();
        return ScriptedDialogs::Press(CSetPathsDlg::kCancelButton)(dialog);
    });
    frame->OnCommand(57792);
    EXPECT_NE(okResult, int(QDialog::Accepted)) << "the dialog stays open";
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "The file folder \"" + root +
                                    "wave\" does not exist (error code = 2).  Please check the path/folder settings "
                                    "under the <File><Set Paths> menu.");
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
    EXPECT_EQ(std::memcmp(&RecordsOf(*frame).m_DataPaths, &before, sizeof before), 0) << "Cancel changes nothing";
}

// The folders an installation ships, by the names it gives them: Defaults names them, so OK
// takes them on a file system that tells case apart.
TEST_F(FolderDialogsTest, SetPathsDefaultsNameTheShippedFolders) {
    const std::string root = std::string(FixedText(RecordsOf(*frame).m_DataRoot));
    // With these ten folders in place, the same two button presses that are refused in the test
    // before now end in Accepted.
    for (const char* shipped : {"wave", "config", "cal", "miccomp", "overlay", "log", "reverb", "Thd", "macro", "filter"})
        fs::create_directories(root + shipped);
    int okResult = -1;
    dialogs.Queue([&](QDialog& dialog) {
        platform::FindControl<QAbstractButton>(&dialog, CSetPathsDlg::kDefaultsButton)->click();
        platform::FindControl<QAbstractButton>(&dialog, CSetPathsDlg::kOkButton)->click();
        okResult = dialog.result();
        // If OK was refused the dialog is still open, so Cancel closes it and the test fails on
        // okResult below and does not hang.
        return okResult == int(QDialog::Accepted) ? okResult : ScriptedDialogs::Press(CSetPathsDlg::kCancelButton)(dialog);
    });
    frame->OnCommand(57792);
    EXPECT_EQ(okResult, int(QDialog::Accepted));
    // The streamed text is evaluated on failure alone, and then at least one box exists, so index
    // 0 is in range.
    EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
    EXPECT_EQ(GetFolder(RecordsOf(*frame).m_DataPaths, kThdFolder), root + "Thd");
    EXPECT_EQ(GetFolder(RecordsOf(*frame).m_DataPaths, kMacroFolder), root + "macro");
}

// Two presses of the same button cover both outcomes: a root whose parent is missing is refused,
// then a root whose parent exists is created with its sub-folders. After OK the paths are checked
// in the records, on disk, in the ini and in the toolbar.
TEST_F(FolderDialogsTest, SetOrCreateMakesANewRootWithItsFoldersAndOkWritesThemToTheProgramIni) {
    ASSERT_TRUE(frame->CreateFrameWindow());
    testing_support::ScriptedFileDialogPresenter folders;
    const std::string newRoot = dir.File("measurements");
    // The parent folder "missing" does not exist either, so creating "inner" alone fails; the
    // function makes one level and no more.
    const std::string deep = dir.File("missing/inner");
    folders.QueueAnswer(deep);
    // The trailing slash must be dropped: the question and the fields below show the root without
    // it, as in newRoot/wave and not newRoot//wave.
    folders.QueueAnswer(newRoot + "/");
    boxes.QueueAnswer(platform::MessageBoxAnswer::Yes);  // create the deep root: refused
    boxes.QueueAnswer(platform::MessageBoxAnswer::Yes);  // create the new root
    boxes.QueueAnswer(platform::MessageBoxAnswer::Yes);  // and its sub-folders
    dialogs.Queue([&](QDialog& dialog) {
        auto press = [&](int id) { platform::FindControl<QAbstractButton>(&dialog, id)->click(); };
        const std::string wave = Field(dialog, kWaveFolder);
        press(CSetPathsDlg::kSetOrCreateButton);
        EXPECT_FALSE(fs::exists(deep));
        EXPECT_EQ(Field(dialog, kWaveFolder), wave) << "a refused root fills nothing";
        press(CSetPathsDlg::kSetOrCreateButton);
        EXPECT_EQ(Field(dialog, kWaveFolder), newRoot + "/wave");
        EXPECT_EQ(Field(dialog, kMacroFolder), newRoot + "/macro");
        EXPECT_EQ(Field(dialog, kFilterFolder), newRoot + "/filter");
        // A configuration in the new folder shows in the toolbar once the dialog is accepted.
        WriteFile(newRoot + "/config/bench.cfg", "[Analyzer]\r\n");
        return ScriptedDialogs::Press(CSetPathsDlg::kOkButton)(dialog);
    });
    frame->OnCommand(57792);
    ASSERT_EQ(dialogs.titles, std::vector<std::string>{"Set Paths"});
    ASSERT_EQ(folders.asked.size(), 2u);
    EXPECT_EQ(folders.asked[0].request.title, "Select the root path for the data files");
    const std::vector<std::string> texts = boxes.Texts();
    // Three questions and one notice: the refusal of the deep root comes second, between the first
    // Yes and the question about the new root. The count is asserted because the texts are indexed
    // below.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "The root path folder \"" + deep + "\" does not exist.  Do you want to create it?");
    EXPECT_EQ(texts[1],
              "One or more intermediate directories do not exist; this function will only create the final "
              "directory in the path:\r\r" +
                  deep);
    EXPECT_EQ(texts[2], "The root path folder \"" + newRoot + "\" does not exist.  Do you want to create it?");
    EXPECT_EQ(texts[3], "One or more of the data subfolders do not exist.  Do you want to create them?");
    for (const char* sub : {"wave", "config", "cal", "miccomp", "overlay", "log", "reverb", "Thd", "filter", "macro"})
        EXPECT_TRUE(fs::is_directory(newRoot + "/" + sub)) << sub;

    EXPECT_EQ(GetFolder(RecordsOf(*frame).m_DataPaths, kMacroFolder), newRoot + "/macro");
    // OK updates the working copy of the paths as well as m_DataPaths, so a change to one has to
    // keep the other in step.
    EXPECT_EQ(GetFolder(RecordsOf(*frame).m_WorkingDataPaths, kConfigFolder), newRoot + "/config");
    const std::string ini(FixedText(RecordsOf(*frame).m_ProgramIniPath));
    const std::string out = dir.File("paths.txt");
    // Python's own parser reads the file, so the check does not rest on the code that wrote it.
    // Interpolation is off so that a percent sign in a path is taken literally. A missing file,
    // section or key raises KeyError, which gives a non-zero exit code. The wave folder is stored
    // under the key Wav.
    ASSERT_EQ(testing_support::RunProgram({"/usr/bin/python3", "-c",
                                           "import configparser,sys\n"
                                           "c=configparser.ConfigParser(interpolation=None)\n"
                                           "c.read(sys.argv[1])\n"
                                           "print(c['Paths']['Macro'])\nprint(c['Paths']['Wav'])",
                                           ini},
                                          out),
              0);
    EXPECT_EQ(ReadAll(out), newRoot + "/macro\n" + newRoot + "/wave\n");
    QComboBox* list = RecordsOf(*frame).m_pToolbar->ConfigurationList();
    // findText gives -1 when there is no match; bench.cfg is listed without its extension.
    EXPECT_GE(list->findText(QStringLiteral("bench")), 0);
}

TEST_F(FolderDialogsTest, FileIoOptionsCheckTheirLimitsInOrderAndKeepTheDiskSizeInBytes) {
    struct Row {
        const char* ramSecs;
        const char* diskMb;
        const char* bufferSecs;
        const char* refusal;  // "" accepted
    };
    // The first row sits on three limits that are still accepted: 3600 seconds, 2000 MB and 4
    // seconds. Each later row breaks one limit, so its message has one cause. Text that is no
    // number, as x, is refused like 0.
    const Row kRows[] = {
        {"3600", "2000", "4", ""},
        {"3601", "2000", "60", "The RAM recording time must be less than 3600 seconds."},
        {"3", "2000", "60", "The RAM recording time must be at least 4 seconds."},
        {"60", "2000", "3", "Real Time Data buffer length must be at least 4 seconds."},
        {"60", "0", "60", "The Hard Disk recording size must be at least 1 MB"},
        {"60", "2001", "60", "The Hard Disk recording size cannot be greater than 2,000 MB (2GB)"},
        {"60", "x", "60", "The Hard Disk recording size must be at least 1 MB"},
    };
    for (const Row& row : kRows) {
        boxes.Clear();
        RecordsOf(*frame).m_FileIo = FileIoSettings::Defaults();
        // 5,000,000 bytes must appear as 5 in the dialog, so a megabyte is 1,000,000 bytes here.
        // The value differs from the 2,000,000,000 of the accepted row, which makes an unwanted
        // write visible.
        RecordsOf(*frame).m_FileIo.MaxDiskRecordingSizeBytes = 5000000;
        int okResult = -1;
        dialogs.Queue([&](QDialog& dialog) {
            EXPECT_EQ(platform::GetControlText(dialog, CFileIOoptionsDlg::kMaxRecordingSizeEdit), "5");
            // RAM mode disables the disk size field, yet the rows with 0, 2001 and x show that its
            // limits are still checked.
            platform::SetControlChecked(dialog, CFileIOoptionsDlg::kRamRadio, true);
            platform::SetControlText(dialog, CFileIOoptionsDlg::kMaxRecordingTimeEdit, row.ramSecs);
            platform::SetControlText(dialog, CFileIOoptionsDlg::kMaxRecordingSizeEdit, row.diskMb);
            platform::SetControlText(dialog, CFileIOoptionsDlg::kDataBufferSizeEdit, row.bufferSecs);
            platform::FindControl<QAbstractButton>(&dialog, CFileIOoptionsDlg::kOkButton)->click();
            okResult = dialog.result();
            return okResult == QDialog::Accepted ? okResult
                                                 : ScriptedDialogs::Press(CFileIOoptionsDlg::kCancelButton)(dialog);
        });
        frame->OnCommand(57790);
        const bool accepted = std::string(row.refusal).empty();
        EXPECT_EQ(okResult == QDialog::Accepted, accepted) << row.ramSecs << " " << row.diskMb;
        EXPECT_EQ(boxes.Texts(), accepted ? std::vector<std::string>{} : std::vector<std::string>{row.refusal});
        if (accepted) {
            EXPECT_EQ(RecordsOf(*frame).m_FileIo.MaxDiskRecordingSizeBytes, 2000000000);
            EXPECT_EQ(RecordsOf(*frame).m_FileIo.MaxRamRecordingTimeSecs, 3600);
            EXPECT_EQ(RecordsOf(*frame).m_FileIo.WaveFileMode, kWaveFileInRam);
        } else {
            EXPECT_EQ(RecordsOf(*frame).m_FileIo.MaxDiskRecordingSizeBytes, 5000000)
                << "a refused dialog keeps the options";
        }
    }
}

TEST_F(FolderDialogsTest, FileIoModeEnablesItsFieldsAndTheCommandIsRefusedWithAWaveOutsideRealTime) {
    FileIoSettings settings = FileIoSettings::Defaults();
    CFileIOoptionsDlg dialog(nullptr, &settings);
    // The dialog is never run here, so its initialisation is called by hand; it loads the settings
    // and sets which fields are enabled.
    dialog.OnInitDialog();
    auto enabled = [&](int id) { return platform::FindControl(&dialog, id)->isEnabled(); };
    EXPECT_TRUE(platform::IsControlChecked(dialog, CFileIOoptionsDlg::kHardDiskRadio));
    EXPECT_FALSE(enabled(CFileIOoptionsDlg::kMaxRecordingTimeEdit));
    EXPECT_TRUE(enabled(CFileIOoptionsDlg::kMaxRecordingSizeEdit));
    EXPECT_TRUE(enabled(CFileIOoptionsDlg::kMakeBackupCheck));
    // Checking the radio button has to swap the enabled fields at once, without OK.
    platform::SetControlChecked(dialog, CFileIOoptionsDlg::kRamRadio, true);
    EXPECT_TRUE(enabled(CFileIOoptionsDlg::kMaxRecordingTimeEdit));
    EXPECT_FALSE(enabled(CFileIOoptionsDlg::kMaxRecordingSizeEdit));
    EXPECT_FALSE(enabled(CFileIOoptionsDlg::kMakeBackupCheck));

    TWaveFormat format{};
    format.Set(48000, 1, 2, false);
    RecordsOf(*frame).m_pWaveFile = new TWaveFile(4800u, format, dir.Path().string());
    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    // Refused because a wave is open and the mode is not real time; the empty title list shows
    // that the dialog was not opened at all.
    frame->OnCommand(57790);
    EXPECT_TRUE(dialogs.titles.empty());
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{
                  "You cannot change the File I/O options while a WAV file is open.  Please close the file."});
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Warning);
    // The wave stays open and just the mode changes, so the dialog opening now shows that an open
    // wave alone does not cause the refusal.
    RecordsOf(*frame).m_OperatingMode = kModeRealTime;
    frame->OnCommand(57790);
    EXPECT_EQ(dialogs.titles, std::vector<std::string>{"File I/O Options"});
}

}  // namespace
