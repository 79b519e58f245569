// The Scaling, Triggering and Run Control pages in a tab-sized window, and the advanced
// smoothing parameters dialog, on a real X server as a user sees them: every control and text
// whole inside the window, none over another, captions not cut, and the texts drawn.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analysis/CSmoothingParametersDlg.h"
#include "analysis/OperatingMode.h"
#include "app/CRunControlDlg.h"
#include "app/CScalingDlg.h"
#include "app/CTriggeringDlg.h"
#include "app/xvfb/ScreenTestSupport.h"
#include "platform/core/FixedText.h"
#include "platform/ui/ModalDialog.h"
#include "support/QtTestApp.h"

namespace {

using SettingsPagesScreenTest = screen_test::WindowScreenTest;

// A page in a window the size of the sheet's tab area.
struct PageWindow {
    explicit PageWindow(platform::PropertyPage* page) {
        window.setFixedSize(440, 360);
        window.setWindowTitle(QString::fromStdString(page->Caption()));
        page->setParent(&window);
        page->setGeometry(0, 0, 440, 360);
        page->EnsureInitialised();
    }
    QWidget window;
};

TEST_F(SettingsPagesScreenTest, ScalingPageShowsEveryControlWhole) {
    ScalingSettings scaling[2] = {};
    scaling[0].AmpScaleType = 1;
    scaling[0].FreqScaleType = 2;
    scaling[0].OctaveNumber = 3;
    scaling[0].SpectralDensityFlag = 1;
    SetFixedText(scaling[0].MicCompFilename, "/home/user/Documents/Quorvia_KV/miccomp/measurement mic.mic");
    SetFixedText(scaling[1].MicCompFilename, "right.mic");
    auto* page = new CScalingDlg(kModeRealTime, scaling, 0, true);
    PageWindow host(page);
    Look(host.window, "scaling-page");
}

TEST_F(SettingsPagesScreenTest, TriggeringPageShowsEveryControlWhole) {
    TriggerSettings trigger;
    trigger.Enable = 1;
    trigger.Threshold = 25.0f;
    trigger.DelayMsec = 5.0f;
    trigger.DelayPctFFT = 25.0f;
    CalibrationSettings calibration[2] = {};
    auto* page = new CTriggeringDlg(kModeRealTime, &trigger, calibration);
    PageWindow host(page);
    Look(host.window, "triggering-page");
}

TEST_F(SettingsPagesScreenTest, RunControlPageShowsEveryControlWhole) {
    RunControlSettings runControl{1, 100, 10.0f, 1, 2.0f, 1, 100, 0, 1};
    auto* page = new CRunControlDlg(kModePostProcess, &runControl);
    PageWindow host(page);
    Look(host.window, "run-control-page");
}

TEST_F(SettingsPagesScreenTest, SmoothingParametersDialogShowsEveryControlWhole) {
    float params[3] = {5.0f, 50.0f, 10.0f};
    CSmoothingParametersDlg dialog(nullptr, params);
    dialog.OnInitDialog();
    Look(dialog, "smoothing-parameters");
}

}  // namespace
