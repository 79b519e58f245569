#pragma once
// COptionsMain: the modal "Processing Settings" sheet. It holds all eight pages (FFT Settings,
// Scaling left and right, Calibration left and right, Triggering, Run Control, I/O Device),
// shows the right-channel pages only while the channels are independent, adds "Help" (302) and
// "&Defaults" (301) beside OK and Cancel, checks the pages in a fixed order on OK, and remembers
// the page that was active at the last OK. It edits only the launcher's copies; the frame's
// records are never touched here. GUI thread only.
#include <cstdint>
#include <string>

#include "analysis/CCalibrationDlg.h"
#include "app/CDeviceDlg.h"
#include "app/CRunControlDlg.h"
#include "app/CScalingDlg.h"
#include "app/CSettingsDlg.h"
#include "app/CTriggeringDlg.h"
#include "app/ProcessingSettingsRules.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/SheetCornerButtons.h"

class TDaqDevice;

class COptionsMain : public platform::PropertySheet {
    Q_OBJECT
public:
    static constexpr int kDefaultsId = 301;
    static constexpr int kHelpId = 302;

    // `settings` (not owned) is the launcher's copy of every record the sheet edits; `daq` the
    // frame's live module link (may be null); `waveFileOpen`: a wave file is the current data;
    // `dataRoot` the folder file dialogs start in; `startPage` a page code (kPageLastShown: the
    // page of the last OK).
    COptionsMain(QWidget* parent, int16_t operatingMode, bool waveFileOpen, ProcessingSettingsCopy* settings,
                 TDaqDevice* daq, const std::string& dataRoot, int startPage);
    ~COptionsMain() override;

    // The code of the page active at the last OK; 0 at program start, never saved.
    static int LastSettingsPage;

    // OK: every page's check in order, stopping at the first that fails, whose page becomes
    // active; when all pass, the active page is remembered and the sheet ends with OK.
    virtual void ValidateAndClose();
    // The active page's record back to its defaults, and the page reloaded.
    void OnDefaults();
    // The help topic of the active page.
    void OnHelp();
    // Shows or hides the right-channel pages when the FFT page's independence box changes.
    void SetIndependentPages(bool independent);

    // The page of a code (also when it is not shown); null for an unknown code.
    platform::PropertyPage* PageOfCode(int code);
    // The code of the active page; -1 without one.
    int ActivePageCode() const;
    bool IsInitializing() const { return m_bInitializing; }

    CSettingsDlg m_SettingsPage;
    CScalingDlg m_ScalingLeft;
    CScalingDlg m_ScalingRight;
    CTriggeringDlg m_TriggeringPage;
    CCalibrationDlg m_CalibrationLeft;
    CCalibrationDlg m_CalibrationRight;
    CDeviceDlg m_DevicePage;
    CRunControlDlg m_RunControlPage;

protected:
    void OnInitDialog() override;
    void OnOK() override { ValidateAndClose(); }
    void OnSheetLayout() override { m_CornerButtons.Place(*this); }

private:
    // Runs the check-and-save operation of the page of `code`.
    bool CheckPage(int code);
    // Makes a page active without asking the active one (its check has run or is not wanted).
    void ActivateWithoutCheck(platform::PropertyPage* page);
    // The four channel tabs' captions, "Scaling - Left" ... "Calibration - Right".
    void CaptionIndependentTabs();
    bool Independent() const { return m_pSettings->fft.IndependentScalingAndCalibration != 0; }

    int16_t m_OperatingMode;
    ProcessingSettingsCopy* m_pSettings;
    int m_StartPage;
    bool m_bInitializing = false;
    platform::SheetCornerButtons m_CornerButtons;
};
