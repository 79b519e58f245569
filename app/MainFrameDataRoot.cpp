// The data root and the data folders of the frame: where the install ini lies, which root it
// chooses, the default folders under that root and the first-start copy of the shipped data.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/CMainFrame.h"
#include "platform/core/FixedText.h"
#include "platform/core/IniFile.h"
#include "platform/core/SystemFolders.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDataRootFolderName = "Quorvia_KV";

// The program's folder with a trailing "/", cut before its first folder named exactly "bin"
// (a "bin" inside a longer name such as "cabinet" does not count). Case is kept: on this file
// system "Bin" and "bin" are different folders.
std::string ProgramFolderRoot(const std::string& programPath) {
    std::string folder = fs::path(programPath).parent_path().string();
    if (folder.empty()) return "";
    if (folder.back() != '/') folder += '/';
    if (folder.rfind("bin/", 0) == 0) return "";
    std::size_t pos = folder.find("/bin/");
    if (pos != std::string::npos) folder.erase(pos + 1);
    return folder;
}

}  // namespace

void CMainFrame::FindInstallIni() {
    std::string program(FixedText(m_ProgramFilePath));
    SetFixedText(m_InstallIniPath, "");
    if (program.empty()) return;
    fs::path path(program);
    std::string stem = path.stem().string();
    if (stem.empty()) return;
    fs::path ini = path.parent_path() / (stem + "Install.ini");
    SetFixedText(m_InstallIniPath, ini.string());
}

void CMainFrame::FindDataRoot() {
    std::string installIni(FixedText(m_InstallIniPath));
    int windowsInstall = 0;
    if (!installIni.empty()) {
        std::string value = platform::IniFile(installIni).ReadString("Install", "WindowsInstall", "0");
        if (value.size() > 256) value.resize(256);
        windowsInstall = std::atoi(value.c_str());
    }
    m_bWindowsInstall = windowsInstall != 0 ? 1 : 0;

    if (m_bWindowsInstall) {
        std::string documents = platform::DocumentsFolder();
        if (!documents.empty()) {
            if (documents.back() != '/') documents += '/';
            SetFixedText(m_DataRoot, documents + kDataRootFolderName + "/");
            return;
        }
        // No documents folder: an empty root would scatter the data folders over whatever the
        // current folder happens to be. Use the program-folder root instead.
        m_bWindowsInstall = 0;
    }
    SetFixedText(m_DataRoot, ProgramFolderRoot(std::string(FixedText(m_ProgramFilePath))));
}

void CMainFrame::SetDefaultDataPaths(DataPaths& paths) const { SetDefaultFolders(paths, FixedText(m_DataRoot)); }

void CMainFrame::CopyDataFoldersOnFirstRun() {
    if (!m_bWindowsInstall) return;
    std::string root(FixedText(m_DataRoot));
    if (root.empty()) return;
    std::error_code ec;
    fs::path target = fs::path(root).parent_path();  // the root without its trailing "/"
    if (fs::exists(target, ec)) return;

    std::string common = platform::CommonDataFolder();
    if (common.empty()) return;
    fs::path source = fs::path(common) / kDataRootFolderName;
    if (!fs::is_directory(source, ec)) return;

    fs::path staging = target;
    staging += ".copying";
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    if (ec) return;
    fs::copy(source, staging, fs::copy_options::recursive, ec);
    if (!ec) fs::rename(staging, target, ec);
    if (ec) fs::remove_all(staging, ec);
}
