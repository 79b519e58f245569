/*
 * Gives the plot option pages their common behaviour: start-up, click handling, spin buttons,
 * colour swatches and ready-made groups of controls. At start-up a page builds its controls,
 * connects its buttons and then loads its values. Every click on a button with an id goes through
 * OnClicked, which deals with Help, Defaults and the colour buttons itself and hands the rest to
 * OnControlClicked. Controls are found by id throughout, so ids must be unique within a page.
 */
#include "plots/CPlotOptionsPage.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "app/TLimitScroll.h"
#include "platform/core/HelpService.h"
#include "platform/ui/ColourSwatch.h"
#include "platform/ui/DialogFormControls.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"

namespace {
using I = PlotOptionsIds;
using K = platform::DialogControlKind;
}  // namespace

CPlotOptionsPage::CPlotOptionsPage(const std::string& caption, const std::string& title, int helpContext)
    : platform::PropertyPage(caption), m_Title(title), m_HelpContext(helpContext) {}

void CPlotOptionsPage::OnInitDialog() {
    BuildControls();
    // Only buttons that exist by now are connected, so BuildControls has to make them all; one
    // added later would not reach OnClicked. Id 0 marks a control without an action of its own.
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        const int id = platform::ControlId(button);
        if (id != 0) connect(button, &QAbstractButton::clicked, this, [this, id] { OnClicked(id); });
    }
    // The swatches are prepared before LoadControls, so that they are ready if loading paints
    // them.
    for (const PlotOptionsColour& colour : Colours()) platform::PrepareColourSwatch(*this, colour.swatch);
    LoadControls();
}

void CPlotOptionsPage::OnSetActive() {
    if (m_OnActivated) m_OnActivated();
}

// Null until ApplySpins has made the spin, which is how ApplySpins tells a first call from a later
// one.
TLimitScroll* CPlotOptionsPage::Spin(int id) const {
    for (TLimitScroll* spin : m_Spins)
        if (platform::ControlId(spin) == id) return spin;
    return nullptr;
}

// May be called again whenever limits change: the first call makes each spin beside its edit
// field, later calls only give the existing one new limits, step, mode and format.
void CPlotOptionsPage::ApplySpins(const std::vector<PlotOptionsSpin>& spins) {
    for (const PlotOptionsSpin& s : spins) {
        TLimitScroll* spin = Spin(s.spin);
        if (!spin) {
            auto* edit = platform::FindControl<QLineEdit>(this, s.edit);
            // A spin whose edit field is not on this page is skipped, and the others are still
            // set.
            if (!edit) continue;
            spin = new TLimitScroll(this, s.spin, edit, s.maximum, s.minimum, s.step);
            platform::SetControlId(spin, s.spin);
            // One pixel right of the edit field and as tall: a field at x 90, 84 wide, gets its
            // spin from 175 to 191.
            spin->setGeometry(edit->x() + edit->width() + 1, edit->y(), 16, edit->height());
            spin->show();
            // Kept so that Spin finds it by its id at the next call.
            m_Spins.push_back(spin);
        }
        spin->m_Maximum = s.maximum;
        spin->m_Minimum = s.minimum;
        spin->m_Step = s.step;
        // Mode and format are not constructor arguments, so a new spin needs these lines as much
        // as an old one.
        spin->m_Mode = s.mode;
        spin->SetFormat(s.format);
    }
}

void CPlotOptionsPage::ShowForm(const DialogForm& form) { ShowDialogForm(*this, form); }
DialogForm CPlotOptionsPage::ReadForm() const { return ReadDialogForm(*this); }
void CPlotOptionsPage::EnableControls(const std::map<int, bool>& enables) { EnableDialogControls(*this, enables); }
bool CPlotOptionsPage::IsChecked(int id) const { return platform::IsControlChecked(*this, id); }

void CPlotOptionsPage::PaintSwatches() {
    // Reads each colour through its pointer at the time of painting, so a call after a change
    // shows the new value.
    for (const PlotOptionsColour& colour : Colours()) platform::PaintColourSwatch(*this, colour.swatch, *colour.colour);
}

void CPlotOptionsPage::OnClicked(int id) {
    if (id == I::kHelp) {
        platform::ShowHelpTopic(m_HelpContext);
        return;
    }
    if (id == I::kDefaults) {
        OnDefaults();
        return;
    }
    for (const PlotOptionsColour& colour : Colours())
        if (colour.button == id) {
            // The colour is passed by reference through the pointer from Colours(), so a choice is
            // written there at once and does not wait for SaveControls. If none is made, the
            // swatches stay as painted.
            if (ChooseColour(this, *colour.colour)) PaintSwatches();
            return;
        }
    // Help, Defaults and colour button ids have returned above and never get here.
    OnControlClicked(id);
}

bool CPlotOptionsPage::ChooseColour(QWidget* parent, uint32_t& colour) {
    // Without a parent no chooser opens and the result is false, as if nothing had been chosen.
    return parent && platform::ChooseColour(*parent, colour);
}

void CPlotOptionsPage::BuildIntervalGroup(int x, int y, int width) {
    platform::BuildDialogControls(
        *this, {{K::GroupBox, 0, "Update Interval", x, y, width, 96},
                {K::RadioButton, I::kAsOftenAsPossible, "&As often as possible", x + 8, y + 20, width - 16, 20, true},
                {K::RadioButton, I::kSpecificInterval, "&Specific Interval (seconds)", x + 8, y + 42, width - 16, 20},
                {K::Edit, I::kInterval, "", x + 28, y + 66, 90, 22}});
}

void CPlotOptionsPage::BuildAmplitudeGroup(int x, int y, int width, const char* rangeLabel) {
    // Leaves room for a spin right of the 84-pixel field: with x 0 and width 200 the field starts
    // at 90 and its spin ends at 191, 9 pixels inside the group. The labels run from 8 to 86, 4
    // pixels short of the field.
    const int edit = x + width - 110;
    platform::BuildDialogControls(*this, {{K::GroupBox, 0, "Amplitude Axis", x, y, width, 72},
                                          {K::Text, 0, "Plot Top", x + 8, y + 22, edit - x - 12, 18},
                                          {K::Edit, I::kPlotTop, "", edit, y + 20, 84, 22},
                                          {K::Text, I::kRangeLabel, rangeLabel, x + 8, y + 48, edit - x - 12, 18},
                                          {K::Edit, I::kPlotRange, "", edit, y + 46, 84, 22}});
}

void CPlotOptionsPage::BuildFrequencyGroup(int x, int y, int width, bool spanButtons) {
    // The span buttons take a row of 22 pixels, which moves the fields down and makes the group 94
    // high instead of 72.
    const int top = spanButtons ? y + 22 : y;
    // 128 for a field of 102 puts the spin at the same distance from the group's right edge as in
    // the amplitude group.
    const int edit = x + width - 128;
    if (spanButtons)
        platform::BuildDialogControls(*this, {{K::RadioButton, I::kFullSpan, "Full Span", x + 8, y + 20, 100, 20, true},
                                              {K::RadioButton, I::kCustomSpan, "Custom", x + 112, y + 20, 90, 20}});
    platform::BuildDialogControls(*this, {{K::GroupBox, 0, "Frequency Span (Hz)", x, y, width, top - y + 72},
                                          {K::Text, 0, "Start", x + 8, top + 22, edit - x - 12, 18},
                                          {K::Edit, I::kStartFreq, "", edit, top + 20, 102, 22},
                                          {K::Text, 0, "Stop", x + 8, top + 48, edit - x - 12, 18},
                                          {K::Edit, I::kStopFreq, "", edit, top + 46, 102, 22}});
}

void CPlotOptionsPage::BuildColourButton(int button, int swatch, const char* text, int x, int y, int buttonWidth) {
    platform::BuildColourButton(*this, button, swatch, text, x, y, buttonWidth);
}

// OnClicked handles both ids, so a page that calls this needs no click code for them, only its
// OnDefaults.
void CPlotOptionsPage::BuildPageButtons(int x, int y) {
    platform::BuildDialogControls(
        *this, {{K::Button, I::kDefaults, "Defaults", x, y, 80, 26}, {K::Button, I::kHelp, "Help", x + 90, y, 80, 26}});
}
