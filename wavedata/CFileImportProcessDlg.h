#pragma once
// CFileImportProcessDlg: the "Status" dialog (163) in which File › Import converts the source
// file into a new wave: the source is examined when the dialog opens, then converted 8192
// frames a step into a file-mode wave in the temporary folder, which the last step saves under
// the target name, so the target appears only complete. It ends with OK once the target is
// written; a failure (reported) or a confirmed cancel ends it with Cancel and removes only the
// temporary, never a file already at the target's name. GUI thread only.
#include <memory>
#include <string>

#include "wavedata/CProcessStatusDlg.h"
#include "wavedata/CalibrationBlock.h"
#include "wavedata/ImportSettings.h"
#include "wavedata/SampleFileImport.h"

class AnalyzerCommands;
class TWaveData;
class TWaveFile;

class CFileImportProcessDlg : public CProcessStatusDlg {
    Q_OBJECT
public:
    static constexpr uint32_t kBlockFrames = 8192;

    // `frame` gives the owner window and the temporary folder (may be null: no owner, the
    // system's temporary folder).
    CFileImportProcessDlg(AnalyzerCommands* frame, const std::string& sourcePath, const std::string& targetPath,
                          const ImportSettings& settings);
    ~CFileImportProcessDlg() override;

    void OnInitDialog() override;

    uint32_t TotalFrames() const { return m_Import.TotalFrames(); }
    uint32_t FramesDone() const { return m_FramesDone; }

protected:
    bool Step() override;
    bool ConfirmCancel() override;
    void OnCancelled() override;

private:
    // Reports `text` as an error and ends the dialog with Cancel; the temporary goes with it.
    bool Fail(const std::string& text);
    bool Finish();

    std::string m_SourcePath;
    std::string m_TargetPath;
    SampleFileImport m_Import;
    std::unique_ptr<TWaveData> m_pBuffer;
    std::unique_ptr<TWaveFile> m_pTarget;
    CalibrationBlock m_Calibration{};
    uint32_t m_FramesDone = 0;
};
