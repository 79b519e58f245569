/*
 * Checks where a CMainFrame puts its data root, which folders it derives from it and what a first
 * start copies there. Each test first lays out a program path, an install ini and a documents
 * folder on disk, then constructs a frame and reads its records or the resulting files. The ini
 * and the documents folder together decide between a root beside the program and one under the
 * documents. The copy tests start from the second kind and take one condition away at a time.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <string>

#include "app/FrameFixture.h"
#include "platform/core/FixedText.h"
#include "support/FrameRecordsAccess.h"

namespace fs = std::filesystem;

namespace {

using DataRootTest = FrameFixture;

struct RootCase {
    const char* program;       // under the test folder
    const char* installIni;    // text of the install ini beside the program, nullptr for none
    const char* documents;     // documents folder under the test folder, "" for none
    const char* expectedRoot;  // under the test folder
    // Expected m_bWindowsInstall, which is the outcome and not the ini's number: an ini value of 7
    // gives 1, and a value of 1 without a documents folder gives 0.
    int expectedFlag;
};

TEST_F(DataRootTest, InstallIniAndProgramFolderChooseTheRoot) {
    const RootCase cases[] = {
        // Program-folder installs: cut before the first folder named exactly "bin".
        {"opt/product/bin/quorvex", nullptr, "docs", "opt/product/", 0},
        {"opt/product/bin/quorvex", "[Install]\r\nWindowsInstall=0\r\n", "docs", "opt/product/", 0},
        {"opt/Product/app/quorvex", nullptr, "", "opt/Product/app/", 0},
        {"home/cabinet/app/quorvex", nullptr, "", "home/cabinet/app/", 0},
        {"opt/binary/quorvex", nullptr, "", "opt/binary/", 0},
        {"opt/Bin/quorvex", nullptr, "", "opt/Bin/", 0},
        {"a/bin/tools/bin/quorvex", nullptr, "", "a/", 0},
        {"opt/product/bin/quorvex", "[Install]\r\nWindowsInstall=abc\r\n", "docs", "opt/product/", 0},
        // Documents-folder installs.
        {"opt/product/bin/quorvex", "[Install]\r\nWindowsInstall=1\r\n", "docs", "docs/Quorvia_KV/", 1},
        {"opt/product/bin/quorvex", "[install]\r\nwindowsinstall = 7\r\n", "docs", "docs/Quorvia_KV/", 1},
        // No documents folder: the program-folder root, never an empty one.
        {"opt/product/bin/quorvex", "[Install]\r\nWindowsInstall=1\r\n", "", "opt/product/", 0},
    };
    for (const RootCase& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " / " + (c.installIni ? c.installIni : "no ini") + " / documents '" +
                     c.documents + "'");
        SetProgram(c.program);
        SetDocuments(c.documents);
        fs::path ini = fs::path(programPath).parent_path() / "quorvexInstall.ini";
        // Several cases share one program path, so an ini left by the case before would decide the
        // root of a case that wants none.
        fs::remove(ini);
        if (c.installIni) WriteFile(ini.string(), c.installIni);

        // Constructed only now, because the root, the flag and the ini path are read straight
        // after construction and must reflect this case's files.
        CMainFrame frame;
        EXPECT_EQ(FixedText(RecordsOf(frame).m_DataRoot), Root() + c.expectedRoot);
        EXPECT_EQ(RecordsOf(frame).m_bWindowsInstall, c.expectedFlag);
        EXPECT_EQ(FixedText(RecordsOf(frame).m_InstallIniPath), ini.string());
    }
}

TEST_F(DataRootTest, FoldersDefaultToTheirNamesUnderTheRoot) {
    CMainFrame frame;
    const std::string root = Root() + "opt/product/";
    // The construction spelling ("Thd", "macro") is the one spelling of every folder.
    const struct {
        DataFolder folder;
        const char* iniKey;
        const char* name;
    } expected[] = {
        {kWaveFolder, "Wav", "wave"},       {kTempFolder, "Tmp", "wave"},        {kConfigFolder, "cfg", "config"},
        {kCalibrationFolder, "cal", "cal"}, {kMicCompFolder, "mic", "miccomp"},  {kOverlayFolder, "ovl", "overlay"},
        {kLogFolder, "txt", "log"},         {kReverbFolder, "rvb", "reverb"},    {kThdFolder, "thd", "Thd"},
        {kMacroFolder, "Macro", "macro"},   {kFilterFolder, "filter", "filter"},
    };
    // A folder added to the enumeration without a row here fails at this point instead of going
    // unchecked.
    ASSERT_EQ(std::size(expected), static_cast<std::size_t>(kDataFolderCount));
    for (const auto& e : expected) {
        SCOPED_TRACE(e.iniKey);
        // The folder's enumerator is also its index in kDataFolders, so the table's order has to
        // match the enumeration.
        EXPECT_STREQ(kDataFolders[e.folder].iniKey, e.iniKey);
        EXPECT_EQ(GetFolder(RecordsOf(frame).m_DataPaths, e.folder), root + e.name);
        EXPECT_EQ(GetFolder(RecordsOf(frame).m_WorkingDataPaths, e.folder), root + e.name);
    }

    // Defaults asked for again (the Set Paths dialog's button) give the same folders.
    DataPaths again;
    frame.SetDefaultDataPaths(again);
    for (int i = 0; i < kDataFolderCount; ++i)
        EXPECT_EQ(GetFolder(again, static_cast<DataFolder>(i)),
                  GetFolder(RecordsOf(frame).m_DataPaths, static_cast<DataFolder>(i)));
}

TEST_F(DataRootTest, LongFolderPathsAreCutToTheField) {
    DataPaths paths;
    // At 302 characters the root alone overfills the field, so the expected text is a prefix of
    // the root, one character short of kPathChars to leave room for the terminator; the folder's
    // own name is lost entirely.
    const std::string root = "/" + std::string(300, 'r') + "/";
    SetDefaultFolders(paths, root);
    EXPECT_EQ(GetFolder(paths, kWaveFolder), root.substr(0, kPathChars - 1));
    // The longest text expected to survive whole: 259 characters and a terminator take 260.
    SetFolder(paths, kLogFolder, std::string(259, 'x'));
    EXPECT_EQ(GetFolder(paths, kLogFolder), std::string(259, 'x'));
}

class FirstStartCopyTest : public FrameFixture {
protected:
    // Prepares a documents install with something to copy, but constructs no frame, so a test can
    // still change the ini, the documents folder or the shipped tree before the first start.
    void SetUp() override {
        FrameFixture::SetUp();
        SetDocuments("docs");
        WriteFile(programIni(), "[Install]\r\nWindowsInstall=1\r\n");
        shipped = fs::path(commonData) / "Quorvia_KV";
        WriteFile((shipped / "config" / "default.cfg").string(), "[Settings]\nFFTsize=4096\n");
        WriteFile((shipped / "miccomp" / "flat.mic").string(), "20 0\n20000 0\n");
        // Left empty so that the copy is also checked for a folder that holds no files.
        fs::create_directories(shipped / "wave");
    }
    std::string programIni() const { return (fs::path(programPath).parent_path() / "quorvexInstall.ini").string(); }
    fs::path DataRoot() const { return fs::path(documents) / "Quorvia_KV"; }

    fs::path shipped;
};

// Each frame lives only inside its own braces, which makes the two constructions two successive
// starts over the same disk contents.
TEST_F(FirstStartCopyTest, CopiesTheShippedFoldersOnceAndNotAgain) {
    { CMainFrame frame; }
    EXPECT_TRUE(fs::is_regular_file(DataRoot() / "config" / "default.cfg"));
    EXPECT_TRUE(fs::is_regular_file(DataRoot() / "miccomp" / "flat.mic"));
    EXPECT_TRUE(fs::is_directory(DataRoot() / "wave"));
    // No folder of this name may remain beside the finished root.
    EXPECT_FALSE(fs::exists(fs::path(documents) / "Quorvia_KV.copying"));

    // The user's data is theirs from now on: a later start neither restores what they
    // removed nor adds what a newer installation ships.
    fs::remove(DataRoot() / "miccomp" / "flat.mic");
    WriteFile((shipped / "overlay" / "new.ovl").string(), "1000 0\n");
    { CMainFrame frame; }
    EXPECT_FALSE(fs::exists(DataRoot() / "miccomp" / "flat.mic"));
    EXPECT_FALSE(fs::exists(DataRoot() / "overlay"));
    EXPECT_TRUE(fs::is_regular_file(DataRoot() / "config" / "default.cfg"));
}

TEST_F(FirstStartCopyTest, NothingShippedLeavesTheRootUncreated) {
    // The ini still asks for the documents folder, so the root is chosen there, yet without a
    // source it must not even be created empty.
    fs::remove_all(shipped);
    { CMainFrame frame; }
    EXPECT_FALSE(fs::exists(DataRoot()));
}

TEST_F(FirstStartCopyTest, ProgramFolderInstallCopiesNothing) {
    // Replaces the ini from SetUp while the documents and shipped folders stay, so the flag alone
    // has to prevent the copy, both to the documents and to the program's root.
    WriteFile(programIni(), "[Install]\r\nWindowsInstall=0\r\n");
    fs::path root = fs::path(programPath).parent_path().parent_path();
    { CMainFrame frame; }
    EXPECT_FALSE(fs::exists(DataRoot()));
    EXPECT_FALSE(fs::exists(root / "config" / "default.cfg"));
}

// The ini still says 1, but with no documents folder the root falls back to the program's side,
// and the shipped folders must not be copied there instead.
TEST_F(FirstStartCopyTest, MissingDocumentsFolderCopiesNothing) {
    SetDocuments("");
    CMainFrame frame;
    EXPECT_EQ(RecordsOf(frame).m_bWindowsInstall, 0);
    EXPECT_FALSE(fs::exists(fs::path(programPath).parent_path().parent_path() / "config"));
}

}  // namespace
