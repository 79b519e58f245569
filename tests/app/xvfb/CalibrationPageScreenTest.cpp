// The Calibration page on a real X server, as a user sees it in each calibration method: every
// shown control whole inside the page, none over another, the texts whole in their controls,
// and the rows of the Direct method swapped without clipping.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/CCalibrationDlg.h"
#include "analysis/CalibrationPageModel.h"
#include "app/xvfb/ScreenTestSupport.h"
#include "audio/AlsaDeviceNumbers.h"
#include "audio/SystemSoundDeviceList.h"
#include "platform/ui/ModalDialog.h"
#include "support/FrameRecordsAccess.h"
#include "support/TestAlsaDevices.h"

namespace {

using Id = CalibrationPageIds;
using CalibrationPageScreenTest = screen_test::ScreenTest;

// Puts the real calibration page in a plain window, works its controls as a user would, and after
// each change grabs the screen and measures the page's visible controls in global screen
// coordinates. One page goes through all the states in turn, so each starts from what the one
// before left. The page works on the test's own copies of the settings, and a later change to the
// device copy reaches it through OnSetActive.
QRect OnScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// The widest text a drop-down list holds, with room for its arrow.
int ListWidthNeeded(const QComboBox& list) {
    // All items are measured, not just the current one, since the user may pick any. A widest text
    // of 120 pixels needs 148; an empty list needs 28.
    int widest = 0;
    for (int i = 0; i < list.count(); ++i)
        widest = std::max(widest, list.fontMetrics().horizontalAdvance(list.itemText(i)));
    return widest + 28;
}

// The checks are EXPECTs, so one pass reports every control at fault in a state, and the trace
// names that state.
void ExpectWholeAndApart(const QWidget& page, const std::string& state) {
    SCOPED_TRACE(state);
    const QRect shown = OnScreen(&page);
    std::vector<QWidget*> controls;
    // findChildren also returns the inner widgets of compound controls, so only direct children of
    // the page count. Hidden ones are left out, because they may share a place with the controls
    // of another method. The window must already be shown, or isVisible is false for all of them.
    for (QWidget* w : page.findChildren<QWidget*>())
        if (w->parentWidget() == &page && w->isVisible()) controls.push_back(w);
    for (QWidget* w : controls) {
        const int id = platform::ControlId(w);
        EXPECT_TRUE(shown.contains(OnScreen(w))) << id;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            EXPECT_GE(w->width(), button->sizeHint().width()) << id << ": text cut";
            EXPECT_GE(w->height(), button->sizeHint().height()) << id << ": text cut";
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A wrapped label may be narrower than its size hint; what matters then is that it is
            // high enough for the lines its width gives.
            if (!label->wordWrap()) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << id << " cut";
            }
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << id << " cut";
        }
        if (auto* list = qobject_cast<QComboBox*>(w)) {
            EXPECT_GE(w->width(), ListWidthNeeded(*list)) << id;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            EXPECT_GE(w->width(), edit->fontMetrics().horizontalAdvance(edit->text()) + 8) << id;
        }
        // A group box is meant to surround other controls, so it is checked for its title and for
        // lying inside the page, but not for overlap.
        if (auto* group = qobject_cast<QGroupBox*>(w)) {
            EXPECT_GE(w->width(), group->fontMetrics().horizontalAdvance(group->title()) + 20) << id;
            continue;
        }
        for (QWidget* other : controls) {
            if (other == w || qobject_cast<QGroupBox*>(other)) continue;
            // Edges may touch: a control covering pixels 0 to 9 does not intersect one that begins
            // at 10. Each overlapping pair is reported twice, once from either side.
            EXPECT_FALSE(OnScreen(w).intersects(OnScreen(other))) << id << " over " << platform::ControlId(other);
        }
    }
}

TEST_F(CalibrationPageScreenTest, EveryMethodsLayoutShowsItsControlsWholeAndApart) {
    testing_support::UseTestAlsaDevices();
    SystemSoundDeviceList devices;
    // The global list now points at a local object, so the previous one has to be put back before
    // this test returns.
    SoundDeviceList* previous = SetSoundDeviceList(&devices);
    CMainFrame frame;
    CalibrationSettings pair[2];
    std::memcpy(pair, RecordsOf(frame).m_Calibration, sizeof pair);
    // Channel 0 starts enabled, so the click on kEnable near the end switches it off.
    pair[0].IsEnabled = 1;
    FftSettings fft = RecordsOf(frame).m_FftSettings;
    DeviceSettings device = RecordsOf(frame).m_Device;

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(12, 12, 12, 12);
    // The window owns the page as its Qt parent. It is declared after the settings the page gets
    // pointers to, so it is destroyed before them.
    auto* page = new CCalibrationDlg(RecordsOf(frame).m_OperatingMode, pair, 0, false, &fft, &device, &window);
    page->SetFrame(&frame);
    layout->addWidget(page);
    page->EnsureInitialised();
    window.move(20, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const std::string shots = std::string(QUORVEX_XVFB_STATE) + "/shots";
    std::filesystem::create_directories(shots);

    struct Case {
        const char* name;
        int method;
        // -1 leaves the unit as the method sets it; other values are item data of the units list,
        // not rows.
        int unit;  // chosen after the method
    };
    const Case cases[] = {
        {"external", Id::kMethodExternal, 18},
        {"internal", Id::kMethodInternal, -1},
        {"direct", Id::kMethodDirect, 18},
        {"direct-hydrophone", Id::kMethodDirect, 10},
    };
    for (const Case& c : cases) {
        platform::FindControl<QAbstractButton>(page, c.method)->click();
        if (c.unit >= 0) {
            auto* units = platform::FindControl<QComboBox>(page, Id::kUnits);
            units->setCurrentIndex(units->findData(c.unit));
            // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the
            // user, so the test emits it for the page to react.
            emit units->activated(units->currentIndex());
        }
        screen_test::GrabShowing(display, shots + "/calibration-page-" + c.name + ".png", window);
        ExpectWholeAndApart(*page, c.name);
    }

    // The Direct method puts the transducer type on the Level row and the sensitivity below.
    const QRect type = platform::FindControl(page, Id::kUnits)->geometry();
    const QRect sensitivity = platform::FindControl(page, Id::kLevel)->geometry();
    EXPECT_LT(type.top(), sensitivity.top());

    // A digital accelerometer as input offers its own calibration data.
    device.InputDeviceIndex = alsa_test::DeviceNumber(platform::PcmDirection::Capture, "sensor");
    platform::FindControl<QAbstractButton>(page, Id::kMethodExternal)->click();
    // The input device was changed outside the page, so the page is activated again to take it
    // into account.
    page->OnSetActive();
    EXPECT_TRUE(platform::FindControl(page, Id::kReadDevice)->isVisible());
    screen_test::GrabShowing(display, shots + "/calibration-page-sensor.png", window);
    ExpectWholeAndApart(*page, "sensor");

    platform::FindControl<QAbstractButton>(page, Id::kEnable)->click();
    screen_test::GrabShowing(display, shots + "/calibration-page-off.png", window);
    ExpectWholeAndApart(*page, "off");
    window.close();
    frame.OnClose();
    SetSoundDeviceList(previous);
}

}  // namespace
