#pragma once
// CTHDFreqOptionsDialog: "THD+N vs Frequency Options", the THD-versus-frequency window's options
// over a copy of ThdFreqSettings: the sweep (start, stop, channels, THD or THD+N, output levels,
// linear or octave steps), the weighting, the four colours, the value axis and both scales, the
// limit files of either channel and the prompt to save. OK checks the levels, the step size and
// the frequencies in that order; the first that is wrong is told and keeps the dialog open.
// Cancel leaves the caller's record as it was. GUI thread only.
#include <QDialog>

#include "utilities/ThdFreqSettings.h"

class CTHDFreqOptionsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 176;
    static constexpr int kHelpContext = 745;
    enum ControlId : int {
        kOkButton = 1,
        kCancelButton = 2,
        kHelpButton = 1001,
        kDefaultsButton = 1002,
        kLineButton = 1010,
        kBackgroundButton = 1011,
        kGridButton = 1012,
        kLimitButton = 1013,
        kBackgroundSwatch = 1028,
        kLineSwatch = 1029,
        kGridSwatch = 1030,
        kLimitSwatch = 1031,
        kStartEdit = 1958,
        kStopEdit = 1959,
        kLinearRadio = 2121,
        kOctaveRadio = 2123,
        kStepSizeEdit = 2124,
        kOctaveList = 2125,
        kWeightingList = 2126,
        kPlotTopEdit = 2127,
        kPlotBottomEdit = 2128,
        kAmpScaleList = 2129,
        kFreqScaleList = 2130,
        kChannelsList = 2131,
        kThdTypeList = 2132,
        kLimitACheck = 2134,
        kLimitASelect = 2135,
        kLimitAEdit = 2136,
        kLimitAEditFile = 2137,
        kLimitBCheck = 2138,
        kLimitBSelect = 2139,
        kLimitBEdit = 2140,
        kLimitBEditFile = 2141,
        kPromptCheck = 2142,
        kLeftLevelEdit = 2167,
        kRightLevelEdit = 2168,
    };

    // Edits `record` (the caller's copy): OK writes the fields into it, Cancel leaves it.
    // `samplingRate` is the analyzer's, whose half bounds the stop frequency; `limitFolder` the
    // folder the limit-file dialog opens in, updated when a file is chosen.
    CTHDFreqOptionsDialog(ThdFreqSettings& record, uint32_t samplingRate, std::string& limitFolder, QWidget* parent);

    // Fills the controls, then runs the dialog modally (platform::RunModalDialog); 1 for OK.
    int DoModal();
    void OnInitDialog();
    void OnOK();
    void OnDefaults();
    void OnColourButton(int button);
    void OnSelectLimitFile(int channel);
    void OnEditLimitFile(int channel);
    // Enables the step size or the octave list by the step type, and each limit row by its check.
    void UpdateEnabling();
    const ThdFreqSettings& Settings() const { return m_Settings; }

private:
    void ShowSettings();
    void PaintSwatches();

    ThdFreqSettings& m_Record;
    ThdFreqSettings m_Settings;
    uint32_t m_SamplingRate;
    std::string& m_LimitFolder;
};
