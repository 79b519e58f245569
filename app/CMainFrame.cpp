#include "app/CMainFrame.h"

#include "automation/TMacro.h"

#include <filesystem>
#include <string>

#include "automation/TQuorviaAxnClass.h"
#include "platform/core/FixedText.h"
#include "platform/core/SystemFolders.h"
#include "platform/ui/PrinterSetup.h"
#include "wavedata/TWaveFile.h"

CMainFrame::CMainFrame() {
    SetConstructionDefaults();

    // The program's own names: its path, and its base name (file name without extension),
    // which names the ini, configuration and install ini files. Without a known path the base
    // name stays "quorvex".
    SetFixedText(m_ProgramBaseName, "quorvex");
    std::string program = platform::ProgramFilePath();
    SetFixedText(m_ProgramFilePath, program);
    if (!program.empty()) {
        std::string stem = std::filesystem::path(program).stem().string();
        if (!stem.empty()) SetFixedText(m_ProgramBaseName, stem);
    }
    FindInstallIni();
    FindDataRoot();
    std::string root(FixedText(m_DataRoot));
    std::string base(FixedText(m_ProgramBaseName));
    SetFixedText(m_ProgramIniPath, root + base + ".ini");
    SetFixedText(m_StartupConfigPath, root + base + ".cfg");
    SetFixedText(m_CurrentConfigName, "");

    SetDefaultDataPaths(m_DataPaths);
    m_WorkingDataPaths = m_DataPaths;

    FillDefaultPlacements();
    // The first-start values, before any file changes them.
    m_FirstStartConfig = ConfigFileText();

    CopyDataFoldersOnFirstRun();

    ReadProgramIni(std::string(FixedText(m_ProgramIniPath)));
    ReadConfigFile(std::string(FixedText(m_StartupConfigPath)));

    if (m_FileIo.AutoReopenOnLaunch == 0) {
        SetFixedText(m_OpenFileName, "");
        m_pWaveFile = nullptr;
    }
    m_WorkingDataPaths = m_DataPaths;

    ConnectDaqModule();
    InstallCalibrationContext();
}

void CMainFrame::SetProgramStart(const CommandLineInfo& commandLine) {
    m_CommandLine = commandLine;
    m_bShowSplash = 1;
}

CMainFrame::~CMainFrame() {
    // Automation objects still held by clients answer E_FAIL from now on.
    TQuorviaAxnClass::ForgetFrame(this);
    // The generator window goes first: its build and its output use the frame's records.
    DestroySignalGenerator();
    // The macro window goes before the command server it drives.
    TMacro::Release(m_Utilities.m_pMacro);
    m_Utilities.m_pMacro = nullptr;
    DestroyUtilityWindow(kSlotLeq);          // a tool window of the main window, fed from the frame's records
    DestroyUtilityWindow(kSlotDelayFinder);  // the same, and it reads the frame's input ring
    DestroyUtilityWindow(kSlotPhaseScope);   // an MDI view, not a Qt object: nothing else deletes it
    // The RT-60 and THD-versus-frequency windows stop the frame's ports that use their buffers:
    // before the ports go.
    DestroyUtilityWindow(kSlotReverb);
    DestroyUtilityWindow(kSlotThdVsFrequency);
    StopDataLogging();
    StopDdeServer();
    FreeProcessingChain();
    DeleteSoundPorts();
    // The close asked about a changed wave before; its temporary files go with it.
    delete m_pWaveFile;
    m_pWaveFile = nullptr;
    WriteProgramIni(std::string(FixedText(m_ProgramIniPath)));
    WriteConfigFile(std::string(FixedText(m_StartupConfigPath)));
    CloseDaqLink();
    RemoveCalibrationContext();
    delete m_pPrinterSetup;  // the printer setup lives for the run only
    m_pPrinterSetup = nullptr;
    ReleaseWindow();
}
