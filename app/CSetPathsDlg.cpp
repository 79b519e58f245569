/*
 * Runs a modal form over the frame's folder record and writes the record back only when OK finds
 * every folder present. DoModal fills the fields from the record first; after that the two fill
 * buttons change field texts, so Cancel leaves the record as it was, though folders already made
 * on disk remain. The DataFolder index ties together a folder's field id, label, default name and
 * record entry. The row order on screen and the order OK checks in are separate lists over that
 * same index.
 */
#include "app/CSetPathsDlg.h"

#include <QAbstractButton>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/core/FileDialogService.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "wavedata/SharedUtilities.h"

namespace {

using platform::DialogControlKind;
namespace fs = std::filesystem;

// Indexed by DataFolder, not by row on screen. The ids are neither consecutive nor ascending (1990
// comes last), so a field's id must be looked up here and not calculated.
constexpr int kFieldIds[kDataFolderCount] = {1983, 1984, 1985, 1986, 1987, 1988, 1989, 1992, 1993, 1995, 1990};

// The order OK checks the folders in: wave, temp and configuration first.
constexpr DataFolder kCheckOrder[kDataFolderCount] = {kWaveFolder,    kTempFolder,    kConfigFolder, kCalibrationFolder,
                                                      kMicCompFolder, kOverlayFolder, kLogFolder,    kReverbFolder,
                                                      kThdFolder,     kFilterFolder,  kMacroFolder};

// The error_code overload reports trouble without throwing, so a path that cannot be examined
// gives false, just like a missing one or a plain file.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Fills in the first "%s" only and does not scan the inserted value, so a folder name that itself
// contains "%s" comes out as it is. A pattern without the marker is returned unchanged.
std::string Replace(std::string pattern, const std::string& value) {
    const size_t at = pattern.find("%s");
    if (at != std::string::npos) pattern.replace(at, 2, value);
    return pattern;
}

}  // namespace

int CSetPathsDlg::FieldId(DataFolder folder) { return kFieldIds[folder]; }

// Keeps the `paths` pointer without copying the record, so the record must outlive the dialog.
CSetPathsDlg::CSetPathsDlg(QWidget* parent, DataPaths* paths, std::string dataRoot)
    : QDialog(parent), m_pPaths(paths), m_DataRoot(std::move(dataRoot)) {
    setWindowTitle(QStringLiteral("Set Paths"));
    setFixedSize(620, 440);
    // Top to bottom: wave, temp, configuration, calibration, mic compensation, overlay, logging,
    // filter, macro, reverb, THD.
    constexpr DataFolder kRows[kDataFolderCount] = {kWaveFolder,    kTempFolder,    kConfigFolder, kCalibrationFolder,
                                                    kMicCompFolder, kOverlayFolder, kLogFolder,    kFilterFolder,
                                                    kMacroFolder,   kReverbFolder,  kThdFolder};
    for (int row = 0; row < kDataFolderCount; ++row) {
        const DataFolder folder = kRows[row];
        // The last of the eleven rows starts at 14 + 10 * 32 = 334 and its box ends at 360, clear
        // of the buttons at 378. A twelfth row would start at 366 and run into them.
        const int y = 14 + row * 32;
        platform::BuildDialogControls(
            *this, {{DialogControlKind::Text, 0, kDataFolders[folder].setPathsLabel, 14, y + 4, 170, 22},
                    {DialogControlKind::Edit, kFieldIds[folder], "", 186, y, 420, 26}});
    }
    platform::BuildDialogControls(
        *this, {{DialogControlKind::Button, kDefaultsButton, "Defaults", 14, 378, 100, 30},
                {DialogControlKind::Button, kSetOrCreateButton, "Set or Create All Paths...", 124, 378, 200, 30},
                {DialogControlKind::DefaultButton, kOkButton, "OK", 400, 378, 96, 30},
                {DialogControlKind::Button, kCancelButton, "Cancel", 510, 378, 96, 30}});
    auto button = [this](int id) { return platform::FindControl<QAbstractButton>(this, id); };
    connect(button(kOkButton), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(button(kCancelButton), &QAbstractButton::clicked, this, &QDialog::reject);
    connect(button(kDefaultsButton), &QAbstractButton::clicked, this, [this] { OnDefaults(); });
    connect(button(kSetOrCreateButton), &QAbstractButton::clicked, this, [this] { OnSetOrCreate(); });
}

int CSetPathsDlg::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

void CSetPathsDlg::OnInitDialog() {
    for (int f = 0; f < kDataFolderCount; ++f)
        platform::SetControlText(*this, kFieldIds[f], GetFolder(*m_pPaths, DataFolder(f)));
}

// "Defaults" and "Set or Create All Paths..." put the shipped folders' own names behind the
// root: on a file system that tells case apart, "Macro" and "thd" would name folders that are
// not there.
void CSetPathsDlg::FillFields(const std::string& root) {
    // Root and name are joined with no separator, so `root` has to end with "/".
    for (int f = 0; f < kDataFolderCount; ++f)
        platform::SetControlText(*this, kFieldIds[f], root + kDataFolders[f].defaultName);
}

void CSetPathsDlg::OnDefaults() { FillFields(m_DataRoot); }

void CSetPathsDlg::OnSetOrCreate() {
    std::string root = platform::AskFolderName("Select the root path for the data files", m_DataRoot);
    // An empty answer ends here, with the fields and the disk untouched.
    if (root.empty()) return;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (!IsFolder(root)) {
        const auto answer = platform::ShowMessageBox(
            Replace("The root path folder \"%s\" does not exist.  Do you want to create it?", root),
            platform::kProductTitle, platform::MessageBoxIcon::Question, platform::MessageBoxButtons::YesNo);
        if (answer != platform::MessageBoxAnswer::Yes) return;
        // Only the last folder is made, so a mistyped parent does not become a tree of folders.
        std::error_code ec;
        fs::create_directory(root, ec);
        if (ec) {
            if (ec == std::errc::no_such_file_or_directory)
                platform::ShowErrorMessage(
                    Replace("One or more intermediate directories do not exist; this function "
                            "will only create the final directory in the path:\r\r%s",
                            root));
            return;
        }
    }
    // "/data" becomes "/data/", while "/" stays as it is, since the loop above never strips the
    // last character.
    const std::string base = root == "/" ? root : root + "/";
    // The fields are filled before the sub-folders are looked for, so they show the new paths even
    // when the user declines to create the folders.
    FillFields(base);
    bool missing = false;
    for (int f = 0; f < kDataFolderCount; ++f) missing = missing || !IsFolder(base + kDataFolders[f].defaultName);
    if (!missing) return;
    const auto answer = platform::ShowMessageBox(
        "One or more of the data subfolders do not exist.  Do you want to create them?", platform::kProductTitle,
        platform::MessageBoxIcon::Question, platform::MessageBoxButtons::YesNo);
    if (answer != platform::MessageBoxAnswer::Yes) return;
    for (int f = 0; f < kDataFolderCount; ++f) {
        std::error_code ec;
        // A folder that already exists is not an error for create_directory, so the loop can run
        // over the whole list and not just the missing ones.
        fs::create_directory(base + kDataFolders[f].defaultName, ec);  // a failure shows at OK
    }
}

// Gathers the fields in a local record first, so a missing folder leaves the frame's record wholly
// unchanged and not half updated.
void CSetPathsDlg::OnOK() {
    DataPaths chosen;
    for (int f = 0; f < kDataFolderCount; ++f)
        SetFolder(chosen, DataFolder(f), platform::GetControlText(*this, kFieldIds[f]));
    for (DataFolder folder : kCheckOrder)
        if (!FolderExists(chosen.Folders[folder], true)) return;
    *m_pPaths = chosen;
    accept();
}
