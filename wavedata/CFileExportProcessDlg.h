#pragma once
// CFileExportProcessDlg: the "Status" dialog (163) in which File › Export writes one channel of
// the current wave into a sample file, 8192 frames a step. The file is written beside the target
// and takes its place when complete. It ends with OK then; a failure (reported) or a confirmed
// cancel ends it with Cancel, leaving an existing target as it was. GUI thread only.
#include <memory>
#include <string>

#include "wavedata/CProcessStatusDlg.h"
#include "wavedata/SampleFileExport.h"

class AnalyzerCommands;
class TWaveFile;

class CFileExportProcessDlg : public CProcessStatusDlg {
    Q_OBJECT
public:
    // `wave` is not owned; `frame` gives the owner window (may be null).
    CFileExportProcessDlg(AnalyzerCommands* frame, const TWaveFile& wave, const std::string& targetPath, int channel,
                          int ratio, int format);
    ~CFileExportProcessDlg() override;

    void OnInitDialog() override;

    uint32_t FramesDone() const { return m_Export.FramesDone(); }

protected:
    bool Step() override;
    bool ConfirmCancel() override;
    void OnCancelled() override;

private:
    bool Fail(const char* text, bool plainBox);

    std::string m_TargetPath;
    SampleFileExport m_Export;
};
