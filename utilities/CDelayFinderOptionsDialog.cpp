/*
 * Lets the user edit a private copy of the delay finder's settings. The constructor builds the
 * controls and connects the buttons, and DoModal loads the copy into the controls before it runs
 * the dialog. OnOK is the one place that writes the controls back, so after Cancel the copy still
 * holds what the caller passed in. The caller reads the result through Settings() once DoModal
 * reports acceptance.
 */
#include "utilities/CDelayFinderOptionsDialog.h"

#include <QAbstractButton>
#include <cstdio>
#include <cstdlib>

#include "platform/core/HelpService.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"

namespace {

using platform::DialogControlKind;

void Inform(const char* text) {
    platform::ShowMessageBox(text, platform::kProductTitle, platform::MessageBoxIcon::Information,
                             platform::MessageBoxButtons::Ok);
}

}  // namespace

CDelayFinderOptionsDialog::CDelayFinderOptionsDialog(QWidget* parent, const DelayFinderSettings& copy)
    : QDialog(parent), m_Settings(copy) {
    setWindowTitle(QStringLiteral("Delay Finder Options"));
    setFixedSize(380, 232);
    platform::BuildDialogControls(
        *this, {{DialogControlKind::GroupBox, 0, "Display Values As", 10, 8, 360, 54},
                {DialogControlKind::RadioButton, kMillisecondsRadio, "Milliseconds", 22, 30, 110, 22, true},
                {DialogControlKind::RadioButton, kFeetRadio, "Feet", 142, 30, 90, 22},
                {DialogControlKind::RadioButton, kMetersRadio, "Meters", 242, 30, 100, 22},
                {DialogControlKind::GroupBox, 0, "", 10, 70, 360, 88},
                {DialogControlKind::Text, 0, "Speed of Sound (ft/sec)", 22, 92, 220, 18},
                {DialogControlKind::Edit, kSpeedEdit, "", 256, 88, 100, 24},
                {DialogControlKind::Text, 0, "Maximum Delay (milliseconds)", 22, 124, 220, 18},
                {DialogControlKind::Edit, kMaxDelayEdit, "", 256, 120, 100, 24},
                {DialogControlKind::Button, kDefaultsButton, "Defaults", 10, 190, 80, 26},
                {DialogControlKind::DefaultButton, kOkButton, "OK", 110, 190, 80, 26},
                {DialogControlKind::Button, kCancelButton, "Cancel", 200, 190, 80, 26},
                {DialogControlKind::Button, kHelpButton, "Help", 290, 190, 80, 26}});
    auto button = [this](int id) { return platform::FindControl<QAbstractButton>(this, id); };
    connect(button(kOkButton), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(button(kCancelButton), &QAbstractButton::clicked, this, &QDialog::reject);
    connect(button(kHelpButton), &QAbstractButton::clicked, this, [] { platform::ShowHelpTopic(kHelpContext); });
    connect(button(kDefaultsButton), &QAbstractButton::clicked, this, [this] { OnDefaults(); });
}

// The controls are loaded again on each run, so edits left over from a cancelled run are replaced
// by the stored values.
int CDelayFinderOptionsDialog::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

void CDelayFinderOptionsDialog::OnInitDialog() {
    // DisplayUnits is coded 0 for milliseconds, 1 for feet and 2 for meters; OnOK writes the same
    // codes. The control ids follow another order, so a unit can't be computed from an id.
    platform::SetControlChecked(*this, kMillisecondsRadio, m_Settings.DisplayUnits == 0);
    platform::SetControlChecked(*this, kFeetRadio, m_Settings.DisplayUnits == 1);
    platform::SetControlChecked(*this, kMetersRadio, m_Settings.DisplayUnits == 2);
    char text[64];
    // The width of 6 pads short numbers, so 343.5 becomes " 343.5"; atof skips the leading blank
    // when OnOK reads it back.
    std::snprintf(text, sizeof text, "%6.1f", double(m_Settings.SpeedOfSound));
    platform::SetControlText(*this, kSpeedEdit, text);
    std::snprintf(text, sizeof text, "%d", int(m_Settings.MaxDelayMsec));
    platform::SetControlText(*this, kMaxDelayEdit, text);
}

// Both numbers are checked before the first field is written, so a refused entry leaves m_Settings
// whole and the dialog open.
void CDelayFinderOptionsDialog::OnOK() {
    const double speed = std::atof(platform::GetControlText(*this, kSpeedEdit).c_str());
    if (speed < 10.0 || speed > 100000.0) {
        Inform("The speed of sound must be between 10 and 100,000 ft/sec");
        return;
    }
    // Reading stops at the first character that is no digit: "500 ms" gives 500 and "12.9" gives
    // 12. Empty text gives 0, which the range check refuses.
    const long delay = std::strtol(platform::GetControlText(*this, kMaxDelayEdit).c_str(), nullptr, 10);
    if (delay < 10 || delay > 10000) {
        Inform("The maximum delay must be between 10 and 10,000 milliseconds");
        return;
    }
    if (delay > 1000)
        Inform("Using a maximum delay greater than 1000 milliseconds may take a long time to produce results.");
    m_Settings.SpeedOfSound = float(speed);
    m_Settings.MaxDelayMsec = int32_t(delay);
    // If no radio button is checked, DisplayUnits keeps its earlier value.
    if (platform::IsControlChecked(*this, kMillisecondsRadio))
        m_Settings.DisplayUnits = 0;
    else if (platform::IsControlChecked(*this, kFeetRadio))
        m_Settings.DisplayUnits = 1;
    else if (platform::IsControlChecked(*this, kMetersRadio))
        m_Settings.DisplayUnits = 2;
    accept();
}

// Changes the controls alone; m_Settings takes these values when OnOK runs, so Cancel still drops
// them.
void CDelayFinderOptionsDialog::OnDefaults() {
    platform::SetControlChecked(*this, kMillisecondsRadio, true);
    platform::SetControlChecked(*this, kFeetRadio, false);
    platform::SetControlChecked(*this, kMetersRadio, false);
    platform::SetControlText(*this, kSpeedEdit, "1130");
    platform::SetControlText(*this, kMaxDelayEdit, "500");
}
