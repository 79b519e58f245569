/*
 * Builds the overlay options window in code, one line of controls per slot, and ties each button
 * to a handler that receives its row number. The constructor only creates and places controls;
 * DoModal fills them through OnInitDialog before the modal loop starts. Typed text stays in the
 * controls until OnOK reads the form back and OverlayOptionsForm::Store takes it, whereas a colour
 * picked with Change is written to the settings copy at once. Rows count from 1 and slots from 0,
 * so slots are indexed here with row - 1.
 */
#include "plots/TOverlayDialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <string>

#include "app/TLimitScroll.h"
#include "platform/core/HelpService.h"
#include "platform/ui/DialogFormControls.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/RgbColour.h"
#include "plots/CPlotOptionsPage.h"
#include "plots/OverlaySlots.h"

namespace {
using K = platform::DialogControlKind;
using I = OverlayOptionsIds;

constexpr int kRowTop = 34;
constexpr int kRowStep = 28;
constexpr int kRowHeight = 24;
// With 14 slots this is 34 + 14 * 28 + 14 = 440, the y of the bottom row of buttons, and the
// dialog becomes 486 high.
constexpr int kBottom = kRowTop + kOverlaySlots * kRowStep + 14;

std::string RowCaption(int row) {
    // The slot constants count from 0 and rows from 1, hence the + 1.
    if (row == kCompositeSlotC1 + 1) return "C1";
    if (row == kCompositeSlotC2 + 1) return "C2";
    return std::to_string(row);
}
}  // namespace

TOverlayDialog::TOverlayDialog(QWidget* parent, SpectrumPlotSettings* options, OverlayDialogContext context)
    : QDialog(parent), m_pOptions(options), m_Context(std::move(context)) {
    setWindowTitle(QStringLiteral("Overlay Options"));
    setFixedSize(796, kBottom + 46);
    platform::BuildDialogControls(*this, {{K::Text, 0, "Legend", 40, 10, 170, 18},
                                          {K::Text, 0, "Offset (dB)", 218, 10, 84, 18},
                                          {K::Text, 0, "Disk Storage", 306, 10, 164, 18},
                                          {K::Text, 0, "Trace Color", 480, 10, 110, 18}});
    // The context parameter was moved from in the initialiser list, so the channel has to be read
    // from the member.
    const std::string copyText = OverlayOptionsForm::CopyButtonText(m_Context.channel);
    for (int row = 1; row <= kOverlaySlots; ++row) {
        const OverlayRowIds ids = OverlayRowControls(row);
        const int y = kRowTop + (row - 1) * kRowStep;
        const std::string caption = RowCaption(row);
        platform::BuildDialogControls(*this, {{K::Text, 0, caption.c_str(), 10, y + 3, 26, 18},
                                              {K::Edit, ids.legend, "", 40, y, 170, kRowHeight},
                                              {K::Edit, ids.offset, "", 218, y, 62, kRowHeight},
                                              {K::Button, ids.save, "Save...", 306, y, 80, kRowHeight},
                                              {K::Button, ids.load, "Load...", 390, y, 80, kRowHeight},
                                              {K::Button, ids.change, "Change...", 480, y, 80, kRowHeight},
                                              {K::Text, ids.swatch, "", 564, y + 1, 26, kRowHeight - 2},
                                              {K::Button, ids.copy, copyText.c_str(), 600, y, 184, kRowHeight}});
        // The edit must exist before the spin control, which is constructed with a pointer to it.
        auto* edit = platform::FindControl<QLineEdit>(this, ids.offset);
        auto* spin = new TLimitScroll(this, ids.spin, edit, 100.0f, -100.0f, 1.0f);
        platform::SetControlId(spin, ids.spin);
        spin->SetFormat("%1.1f");
        // The offset edit ends at 218 + 62 = 280, so the spin control stands one pixel to its
        // right and ends at 297, clear of the Save button at 306.
        spin->setGeometry(281, y, 16, kRowHeight);
        spin->show();
        if (auto* swatch = platform::FindControl<QLabel>(this, ids.swatch)) {
            // A label does not fill its background by default; without this the colour that
            // PaintSwatches puts in the palette would not show.
            swatch->setAutoFillBackground(true);
            swatch->setFrameShape(QFrame::Box);
        }
        const std::pair<int, void (TOverlayDialog::*)(int)> buttons[] = {
            {ids.save, &TOverlayDialog::OnSave},
            {ids.load, &TOverlayDialog::OnLoad},
            {ids.change, &TOverlayDialog::OnChangeColor},
            {ids.copy, &TOverlayDialog::OnCopyToOtherChannel}};
        // The handler is captured by an explicit copy because a plain capture of a structured
        // binding is not allowed before C++20. The row is copied too, so each button keeps its own
        // number after the loop has moved on.
        for (const auto& [id, handler] : buttons)
            connect(platform::FindControl<QAbstractButton>(this, id), &QAbstractButton::clicked, this,
                    [this, handler = handler, row] { (this->*handler)(row); });
    }
    platform::BuildDialogControls(*this, {{K::Text, 0, "Legend Display Size (characters)", 40, kBottom + 3, 220, 18},
                                          {K::Edit, I::kLegendSize, "", 262, kBottom, 50, kRowHeight},
                                          {K::DefaultButton, 1, "OK", 426, kBottom, 80, 28},
                                          {K::Button, 2, "Cancel", 514, kBottom, 80, 28},
                                          {K::Button, I::kDefaults, "Defaults", 614, kBottom, 80, 28},
                                          {K::Button, I::kHelp, "Help", 702, kBottom, 80, 28}});
    connect(platform::FindControl<QAbstractButton>(this, 1), &QAbstractButton::clicked, this, [this] { OnOK(); });
    // Cancel reads nothing back from the controls. A colour picked before it stays in the settings
    // copy, so the caller must not apply that copy unless the dialog was accepted.
    connect(platform::FindControl<QAbstractButton>(this, 2), &QAbstractButton::clicked, this, &QDialog::reject);
    connect(platform::FindControl<QAbstractButton>(this, I::kDefaults), &QAbstractButton::clicked, this,
            [this] { OnDefaults(); });
    connect(platform::FindControl<QAbstractButton>(this, I::kHelp), &QAbstractButton::clicked, this,
            [] { platform::ShowHelpTopic(I::kHelpTopic); });
}

// Gives the first slot of this dialog's pane inside the settings copy, so a write through the
// pointer changes that copy.
OverlaySlotSettings* TOverlayDialog::Slots() const { return PaneOverlaySlots(*m_pOptions, m_Context.pane); }

std::string TOverlayDialog::RowText(int id) const { return platform::GetControlText(*this, id); }

int TOverlayDialog::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

void TOverlayDialog::OnInitDialog() {
    ShowDialogForm(*this, OverlayOptionsForm::Fill(*m_pOptions, m_Context));
    // The swatches take their colours from the slots and not from the form, so they need a step of
    // their own.
    PaintSwatches();
}

void TOverlayDialog::PaintSwatches() {
    const OverlaySlotSettings* slotSettings = Slots();
    for (int row = 1; row <= kOverlaySlots; ++row) {
        QWidget* swatch = platform::FindControl(this, OverlayRowControls(row).swatch);
        if (!swatch) continue;
        // The label's own palette is copied and only its Window role changed, which keeps the
        // other colours as they were.
        QPalette palette = swatch->palette();
        palette.setColor(QPalette::Window, platform::ToQColor(slotSettings[row - 1].Color));
        swatch->setPalette(palette);
        swatch->update();
    }
}

void TOverlayDialog::OnChangeColor(int row) {
    // The picker works directly on the slot's colour, and the swatches are repainted only when it
    // reports a choice.
    if (CPlotOptionsPage::ChooseColour(this, Slots()[row - 1].Color)) PaintSwatches();
}

void TOverlayDialog::OnLoad(int row) {
    const std::optional<std::string> name = OverlayOptionsForm::Load(row, *m_pOptions, m_Context);
    // Without a name nothing was loaded, and the row keeps the legend and offset it shows.
    if (!name) return;
    const OverlayRowIds ids = OverlayRowControls(row);
    platform::SetControlText(*this, ids.legend, *name);
    platform::SetControlText(*this, ids.offset, "0.0");
}

void TOverlayDialog::OnSave(int row) {
    const OverlayRowIds ids = OverlayRowControls(row);
    // The legend and offset come from the controls, so edits that OK has not stored yet are used
    // as well.
    OverlayOptionsForm::Save(row, RowText(ids.legend), RowText(ids.offset), m_Context);
}

void TOverlayDialog::OnCopyToOtherChannel(int row) {
    const OverlayRowIds ids = OverlayRowControls(row);
    OverlayOptionsForm::CopyToOtherChannel(row, RowText(ids.legend), RowText(ids.offset), *m_pOptions, m_Context);
}

void TOverlayDialog::OnDefaults() {
    // The form is filled before the swatches are painted, because the Defaults call works on the
    // same settings the swatches read.
    ShowDialogForm(*this, OverlayOptionsForm::Defaults(*m_pOptions, m_Context.pane));
    PaintSwatches();
}

void TOverlayDialog::OnOK() {
    // When Store refuses the form the dialog stays open with the user's entries still in it.
    if (OverlayOptionsForm::Store(ReadDialogForm(*this), *m_pOptions, m_Context)) accept();
}
