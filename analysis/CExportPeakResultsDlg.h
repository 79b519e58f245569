#pragma once
// CExportPeakResultsDlg: the modal "Export Peaks - Results" (199) after a peak export: how many
// events were written (label 2260), a button that opens the file with the desktop's text viewer
// (2334) and OK. GUI thread only.
#include <QDialog>
#include <string>

class QLabel;

class CExportPeakResultsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCountLabelId = 2260;
    static constexpr int kViewFileId = 2334;
    static constexpr int kOkId = 1;

    CExportPeakResultsDlg(QWidget* parent, int events, const std::string& file);

    void OnInitDialog();
    void OnViewFile();
    int DoModal();

private:
    int m_Events;
    std::string m_File;
    QLabel* m_pCount = nullptr;
};
