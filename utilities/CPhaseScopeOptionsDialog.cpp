/*
 * Edits the colours and display format of a PhaseScopeSettings held in m_Settings and hands the
 * result back through Settings(). DoModal calls OnInitDialog to fill the radios and swatches
 * before it starts the modal loop. The two kinds of value are stored at different moments: a
 * colour goes into m_Settings as soon as it is chosen, the format only in OnOK. Cancelling does
 * not undo a colour already chosen, so a caller must use Settings() only after DoModal has
 * returned QDialog::Accepted.
 */
#include "utilities/CPhaseScopeOptionsDialog.h"

#include <QAbstractButton>

#include "platform/core/HelpService.h"
#include "platform/ui/ColourSwatch.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"

namespace {

using platform::DialogControlKind;

// Ties a button and its swatch to the settings member they edit, so that connecting, choosing and
// painting can each be one loop over kColours.
struct ColourControls {
    int button;
    int swatch;
    uint32_t PhaseScopeSettings::*field;
};

constexpr ColourControls kColours[3] = {
    {CPhaseScopeOptionsDialog::kLineButton, CPhaseScopeOptionsDialog::kLineSwatch, &PhaseScopeSettings::LineColor},
    {CPhaseScopeOptionsDialog::kBackgroundButton, CPhaseScopeOptionsDialog::kBackgroundSwatch,
     &PhaseScopeSettings::BackgroundColor},
    {CPhaseScopeOptionsDialog::kGridButton, CPhaseScopeOptionsDialog::kGridSwatch, &PhaseScopeSettings::GridColor},
};

// The index is the DisplayFormat code: 0 for the stereo image, 1 for left vs right, 2 for right vs
// left. OnInitDialog and OnOK both rely on this order.
constexpr int kFormatRadios[3] = {CPhaseScopeOptionsDialog::kStereoImageRadio,
                                  CPhaseScopeOptionsDialog::kLeftVsRightRadio,
                                  CPhaseScopeOptionsDialog::kRightVsLeftRadio};

}  // namespace

CPhaseScopeOptionsDialog::CPhaseScopeOptionsDialog(QWidget* parent, const PhaseScopeSettings& copy)
    : QDialog(parent), m_Settings(copy) {
    setWindowTitle(QStringLiteral("Phase Scope Display Options"));
    setFixedSize(480, 186);
    platform::BuildDialogControls(*this, {{DialogControlKind::GroupBox, 0, "Colors", 10, 8, 180, 130}});
    platform::BuildColourButton(*this, kLineButton, kLineSwatch, "&Line...", 22, 30, 100);
    platform::BuildColourButton(*this, kBackgroundButton, kBackgroundSwatch, "&Background...", 22, 64, 100);
    platform::BuildColourButton(*this, kGridButton, kGridSwatch, "&Grid...", 22, 98, 100);
    platform::BuildDialogControls(
        *this,
        {{DialogControlKind::GroupBox, 0, "Display Format", 200, 8, 270, 130},
         {DialogControlKind::RadioButton, kStereoImageRadio, "Stereo Image Scope (Sound Stage)", 210, 30, 252, 22,
          true},
         {DialogControlKind::RadioButton, kLeftVsRightRadio, "Lissajous (X/Y) - Left vs Right", 210, 64, 252, 22},
         {DialogControlKind::RadioButton, kRightVsLeftRadio, "Lissajous (Y/X) - Right vs Left", 210, 98, 252, 22},
         {DialogControlKind::Button, kDefaultsButton, "Defaults", 10, 150, 80, 26},
         {DialogControlKind::DefaultButton, kOkButton, "OK", 210, 150, 80, 26},
         {DialogControlKind::Button, kCancelButton, "Cancel", 300, 150, 80, 26},
         {DialogControlKind::Button, kHelpButton, "Help", 390, 150, 80, 26}});
    auto button = [this](int id) { return platform::FindControl<QAbstractButton>(this, id); };
    connect(button(kOkButton), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(button(kCancelButton), &QAbstractButton::clicked, this, &QDialog::reject);
    connect(button(kHelpButton), &QAbstractButton::clicked, this, [] { platform::ShowHelpTopic(kHelpTopic); });
    connect(button(kDefaultsButton), &QAbstractButton::clicked, this, [this] { OnDefaults(); });
    for (const ColourControls& c : kColours) {
        // The lambda keeps its own copy of the id, since a click comes long after the loop
        // variable is gone.
        const int id = c.button;
        connect(button(id), &QAbstractButton::clicked, this, [this, id] { OnColourButton(id); });
    }
}

int CPhaseScopeOptionsDialog::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

void CPhaseScopeOptionsDialog::OnInitDialog() {
    // A DisplayFormat outside 0 to 2 selects no radio here, and OnOK then keeps that code unless
    // the user picks a format.
    for (int k = 0; k < 3; ++k) platform::SetControlChecked(*this, kFormatRadios[k], m_Settings.DisplayFormat == k);
    PaintSwatches();
}

void CPhaseScopeOptionsDialog::PaintSwatches() {
    for (const ColourControls& c : kColours) platform::PaintColourSwatch(*this, c.swatch, m_Settings.*c.field);
    update();
}

void CPhaseScopeOptionsDialog::OnColourButton(int button) {
    for (const ColourControls& c : kColours)
        if (c.button == button && platform::ChooseColour(*this, m_Settings.*c.field)) PaintSwatches();
}

void CPhaseScopeOptionsDialog::OnDefaults() {
    const PhaseScopeSettings defaults = PhaseScopeSettings::Defaults();
    m_Settings.LineColor = defaults.LineColor;
    m_Settings.BackgroundColor = defaults.BackgroundColor;
    m_Settings.GridColor = defaults.GridColor;
    m_Settings.DisplayFormat = defaults.DisplayFormat;
    // The radios must be set again here: OnOK reads the format from them, so a stale choice would
    // overwrite the default just stored.
    OnInitDialog();
}

void CPhaseScopeOptionsDialog::OnOK() {
    // The selected radio's index is stored, so the third one gives DisplayFormat 2.
    for (int k = 0; k < 3; ++k)
        if (platform::IsControlChecked(*this, kFormatRadios[k])) m_Settings.DisplayFormat = int16_t(k);
    accept();
}
