#pragma once
// CFilterDialog: the modal "Digital Filtering (FIR)" dialog (173) of the Filter command. It edits
// the frame's FilterSettings in place: the filter type and its frequencies (or the custom
// response file), the number of taps, the gain and the channels. "Start..." checks the fields
// in a fixed order and stores each as it goes, so values stored before a refused field stay
// stored; the first refused field is reported and the dialog stays open. The wave's format
// gives the Nyquist frequency and the channel count (a mono wave filters its only channel).
// Controls carry their dialog ids. GUI thread only.
#include <QDialog>

#include "wavedata/FilterSettings.h"
#include "wavedata/TWaveFormat.h"

class AnalyzerCommands;
class QCheckBox;
class QLineEdit;
class QRadioButton;

class CFilterDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 173;
    static constexpr int kLowPassId = 2079;  // the five type radios, in type order
    static constexpr int kHighPassId = 2080;
    static constexpr int kBandPassId = 2081;
    static constexpr int kNotchId = 2082;
    static constexpr int kCustomId = 2083;
    static constexpr int kLowPassCutoffId = 2084;
    static constexpr int kHighPassCutoffId = 2085;
    static constexpr int kBandPassCenterId = 2086;
    static constexpr int kBandPassWidthId = 2087;
    static constexpr int kNotchCenterId = 2088;
    static constexpr int kNotchWidthId = 2089;
    static constexpr int kResponseFileId = 2090;
    static constexpr int kSelectFileId = 2091;
    static constexpr int kEditFileId = 2092;
    static constexpr int kTapsId = 2094;
    static constexpr int kGainId = 2095;
    static constexpr int kLeftChannelId = 2156;
    static constexpr int kRightChannelId = 2157;
    static constexpr int kStartId = 1;
    static constexpr int kCancelId = 2;
    static constexpr int kHelpId = 1001;
    static constexpr int kDefaultsId = 1002;
    static constexpr int kHelpTopic = 780;

    // `settings` is the frame's record, edited in place; `parent` gives the owner window and the
    // last-browsed filter folder (may be null: no owner, the dialog starts in no folder).
    CFilterDialog(AnalyzerCommands* parent, TWaveFormat format, FilterSettings* settings);

    // Shows the record in the controls.
    void OnInitDialog();
    // OnInitDialog, then the dialog modally: QDialog::Accepted after "Start...".
    int DoModal();
    // Enables the parameter controls of the checked type (the stored type when none is checked).
    void OnFilterType();
    // The default values in the controls; the record changes only with "Start...".
    void OnDefaults();
    // Chooses the response file with an Open dialog.
    void OnSelectFile();
    // Opens the response file in the desktop's program for it (nothing for an empty name).
    void OnEditFile();
    void OnHelp();
    // Checks and stores the fields; closes only when all are accepted.
    void OnOK();

private:
    // The checked type radio (Custom first), or -1 when none is checked.
    int CheckedType() const;
    // Checks the radio of `type` and clears the others (all cleared for another value).
    void CheckType(int type);
    void BuildControls();

    AnalyzerCommands* m_pFrame;
    TWaveFormat m_Format;
    FilterSettings* m_pSettings;
    QRadioButton* m_pType[5] = {};
    QLineEdit* m_pLowPassCutoff = nullptr;
    QLineEdit* m_pHighPassCutoff = nullptr;
    QLineEdit* m_pBandPassCenter = nullptr;
    QLineEdit* m_pBandPassWidth = nullptr;
    QLineEdit* m_pNotchCenter = nullptr;
    QLineEdit* m_pNotchWidth = nullptr;
    QLineEdit* m_pResponseFile = nullptr;
    QLineEdit* m_pTaps = nullptr;
    QLineEdit* m_pGain = nullptr;
    QCheckBox* m_pLeft = nullptr;
    QCheckBox* m_pRight = nullptr;
};
