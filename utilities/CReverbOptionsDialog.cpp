/*
 * Edits reverberation options in a working copy, m_Settings, and writes them to the caller's
 * record in one assignment at the end of a successful OnOK. ShowSettings carries the copy to the
 * controls, and OnOK carries the controls back. Colours are the exception: a colour button changes
 * the copy at once, while numbers, checks and radios wait in their controls until OK. Defaults and
 * refused values also touch only the copy, which is why Cancel needs no undo step.
 */
#include "utilities/CReverbOptionsDialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/HelpService.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/ColourSwatch.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"

namespace {

using K = platform::DialogControlKind;
using D = CReverbOptionsDialog;

// Each "\r" is one line break, so the pairs leave an empty line between the steps once the
// constructor has converted them.
constexpr const char* kBurstAdvice =
    "To use a ballon burst or gunshot: \r\r1) Use the Recorder mode to capture the signal.\r\r2) Using the Time "
    "Series plot graphically select the signal and the decay. \r\r3) Right click on the plot and select the "
    "\"Compute and Display RT-60\" menu item.";

// The button and swatch of each colour, in the dialog's order.
struct ColourControls {
    int button;
    int swatch;
    // A pointer to member rather than an address, so that the constant table can be applied to the
    // m_Settings of whichever dialog is open.
    uint32_t ReverbSettings::*field;
};
constexpr ColourControls kColours[] = {
    {D::kBackgroundButton, D::kBackgroundSwatch, &ReverbSettings::BackgroundColor},
    {D::kBarButton, D::kBarSwatch, &ReverbSettings::BarColor},
    {D::kDecayButton, D::kDecaySwatch, &ReverbSettings::DecayColor},
    {D::kGridButton, D::kGridSwatch, &ReverbSettings::GridColor},
    {D::kSurfaceButton, D::kSurfaceSwatch, &ReverbSettings::SurfaceColor},
};

// Renders a value for an edit. A width such as 6 pads on the left: 5 under "%6.1f" becomes "
// 5.0". The padding does no harm on the way back, because atof skips leading spaces.
std::string Formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The edit's text as atof and atoi read it.
double ReadNumber(const QWidget& dialog, int id) { return std::atof(platform::GetControlText(dialog, id).c_str()); }
// Reading stops at the first character that cannot belong to a whole number, so "12.7" gives 12
// and text without leading digits gives 0.
int ReadWhole(const QWidget& dialog, int id) { return std::atoi(platform::GetControlText(dialog, id).c_str()); }

// Returns void so that OnOK can show the message and leave in a single return statement, before it
// reaches accept().
void Refuse(const char* text) {
    platform::ShowMessageBox(text, platform::kProductTitle, platform::MessageBoxIcon::Error);
}

}  // namespace

// Keeps a reference to the record as well as a copy of it, so the caller's record must outlive the
// dialog. The controls built here stay without values until OnInitDialog runs.
CReverbOptionsDialog::CReverbOptionsDialog(ReverbSettings& record, QWidget* parent)
    : QDialog(parent), m_Record(record), m_Settings(record) {
    setWindowTitle(QStringLiteral("Reverberation Options"));
    setFixedSize(640, 560);
    platform::BuildDialogControls(
        *this,
        {{K::GroupBox, 0, "Measurement Control", 10, 8, 400, 292},
         {K::Text, 0, "Frequency Resolution (applies to next measurement)", 22, 30, 380, 18},
         {K::RadioButton, kOctaveRadio, "1/1 Octave", 34, 50, 120, 22, true},
         {K::RadioButton, kThirdOctaveRadio, "1/3 Octave", 164, 50, 120, 22},
         {K::Text, 0, "Maximum Decay Time (sec)", 22, 84, 260, 18},
         {K::Edit, kMaxDecayEdit, "", 300, 82, 90, 24},
         {K::Text, 0,
          "This defines the duration of the pink noise signal and also the maximum decay time that can be measured.",
          22, 108, 376, 36},
         {K::Text, 0, "Decay Start Time Offset (msec)", 22, 152, 260, 18},
         {K::Edit, kOffsetEdit, "", 300, 150, 90, 24},
         {K::Text, 0,
          "This allows a small adjustment to the start point of the decay calculation. It can also be set or cleared "
          "by right clicking on the decay curve.",
          22, 176, 376, 52},
         {K::CheckBox, kAutoResetCheck, "Clear start offset when new test is run", 22, 236, 376, 22},
         {K::CheckBox, kPromptCheck, "Prompt to save file before starting a new test", 22, 262, 376, 22},
         {K::GroupBox, 0, "Reverberation time extrapolation method", 10, 308, 400, 54},
         {K::RadioButton, kFromRt10Radio, "RT-10", 34, 330, 100, 22, true},
         {K::RadioButton, kFromRt20Radio, "RT-20", 154, 330, 100, 22},
         {K::RadioButton, kFromRt30Radio, "RT-30", 274, 330, 100, 22},
         {K::GroupBox, 0, "Smoothing Method", 10, 370, 400, 54},
         {K::RadioButton, kNoSmoothingRadio, "None", 34, 392, 100, 22, true},
         {K::RadioButton, kAveragingRadio, "Average", 154, 392, 100, 22},
         {K::RadioButton, kSchroederRadio, "Schroeder", 274, 392, 110, 22},
         {K::GroupBox, 0, "Display Options", 420, 8, 210, 330}});
    platform::BuildColourButton(*this, kBackgroundButton, kBackgroundSwatch, "&Background...", 434, 32, 120);
    platform::BuildColourButton(*this, kBarButton, kBarSwatch, "&Bar...", 434, 66, 120);
    platform::BuildColourButton(*this, kDecayButton, kDecaySwatch, "&Decay...", 434, 100, 120);
    platform::BuildColourButton(*this, kGridButton, kGridSwatch, "&Grid...", 434, 134, 120);
    platform::BuildColourButton(*this, kSurfaceButton, kSurfaceSwatch, "Surface...", 434, 168, 120);
    platform::BuildDialogControls(*this, {{K::Text, 0, "Plot Top", 434, 214, 90, 18},
                                          {K::Edit, kPlotTopEdit, "", 530, 212, 88, 24},
                                          {K::Text, 0, "Plot Range", 434, 248, 90, 18},
                                          {K::Edit, kPlotRangeEdit, "", 530, 246, 88, 24},
                                          {K::Text, 0, kBurstAdvice, 420, 346, 210, 210},
                                          {K::DefaultButton, kOkButton, "OK", 10, 520, 90, 28},
                                          {K::Button, kCancelButton, "Cancel", 110, 520, 90, 28},
                                          {K::Button, kDefaultsButton, "Defaults", 210, 520, 90, 28},
                                          {K::Button, kHelpButton, "Help", 310, 520, 90, 28}});
    // The long texts wrap in their boxes; their "\r" line breaks show as line breaks.
    for (QLabel* label : findChildren<QLabel*>()) {
        // The one-line captions are 18 high and are left alone; the explanatory texts are 36 or
        // more. The loop has to come after the controls are built, since findChildren returns only
        // labels that already exist.
        if (label->height() <= 24) continue;
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setText(label->text().replace(QLatin1Char('\r'), QLatin1Char('\n')));
    }
    auto button = [this](int id) { return platform::FindControl<QAbstractButton>(this, id); };
    connect(button(kOkButton), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(button(kCancelButton), &QAbstractButton::clicked, this, &QDialog::reject);
    connect(button(kHelpButton), &QAbstractButton::clicked, this, [] { platform::ShowHelpTopic(kHelpContext); });
    connect(button(kDefaultsButton), &QAbstractButton::clicked, this, [this] { OnDefaults(); });
    for (const ColourControls& c : kColours)
        connect(button(c.button), &QAbstractButton::clicked, this, [this, id = c.button] { OnColourButton(id); });
}

// Translates the result to 1 for OK and 2 for anything else, so callers must not compare it with
// QDialog::Rejected, which is 0.
int CReverbOptionsDialog::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this) == QDialog::Accepted ? 1 : 2;
}

void CReverbOptionsDialog::OnInitDialog() { ShowSettings(); }

// Writes every control from m_Settings, replacing whatever was typed and not yet taken by OnOK. It
// serves both the first display and Defaults.
void CReverbOptionsDialog::ShowSettings() {
    const ReverbSettings& s = m_Settings;
    // The edit holds the rounded text and OnOK reads that text back, so a stored 12.34 shows as
    // 12.3 and becomes 12.3 on OK even if the user leaves it untouched.
    platform::SetControlText(*this, kMaxDecayEdit, Formatted("%6.1f", s.MaxDecayTime));
    platform::SetControlText(*this, kOffsetEdit, std::to_string(s.StartTimeOffsetMsec));
    platform::SetControlText(*this, kPlotTopEdit, Formatted("%6.2f", s.PlotTop));
    platform::SetControlText(*this, kPlotRangeEdit, Formatted("%6.2f", s.PlotRange));
    platform::SetControlChecked(*this, kAutoResetCheck, s.AutoResetStartOffsetFlag != 0);
    platform::SetControlChecked(*this, kPromptCheck, s.PromptToSave != 0);
    platform::SetControlChecked(*this, kOctaveRadio, s.OctaveNumber == 1);
    // Any number other than 1 shows as 1/3 octave, and OnOK then stores it as 3.
    platform::SetControlChecked(*this, kThirdOctaveRadio, s.OctaveNumber != 1);
    // A code outside 0 … 2 leaves its group without a choice.
    const int extrapolation[] = {kFromRt10Radio, kFromRt20Radio, kFromRt30Radio};
    const int smoothing[] = {kNoSmoothingRadio, kAveragingRadio, kSchroederRadio};
    // The position in each array is the stored code, so both arrays must keep the same order as
    // their twins in OnOK.
    for (int k = 0; k < 3; ++k) {
        platform::SetControlChecked(*this, extrapolation[k], s.ExtrapolationMethod == k);
        platform::SetControlChecked(*this, smoothing[k], s.SmoothingMethod == k);
    }
    PaintSwatches();
}

void CReverbOptionsDialog::PaintSwatches() {
    for (const ColourControls& c : kColours) platform::PaintColourSwatch(*this, c.swatch, m_Settings.*c.field);
}

// Returns the address of the colour inside m_Settings, so that a change made through it lands in
// the working copy. A button without a row in kColours gives null, which OnColourButton checks
// before use.
uint32_t* CReverbOptionsDialog::ColourOfButton(int button) {
    for (const ColourControls& c : kColours)
        if (c.button == button) return &(m_Settings.*c.field);
    return nullptr;
}

void CReverbOptionsDialog::OnColourButton(int button) {
    uint32_t* colour = ColourOfButton(button);
    // The swatches are painted again only when ChooseColour reports a choice; dismissing it leaves
    // them as they are.
    if (colour && platform::ChooseColour(*this, *colour)) PaintSwatches();
}

void CReverbOptionsDialog::OnDefaults() {
    // The first-start values, but for the averaging time and what the views show.
    const ReverbSettings kept = m_Settings;
    // The four values put back below have no control in this dialog, so the user could neither see
    // nor correct their loss. The whole record is replaced first, then they are restored from the
    // copy taken above.
    m_Settings = ReverbSettings::Defaults();
    m_Settings.SmoothingAverageTime = kept.SmoothingAverageTime;
    m_Settings.DisplayedDecayTime = kept.DisplayedDecayTime;
    m_Settings.DisplayedRTTime = kept.DisplayedRTTime;
    m_Settings.DisplayedDecayBand = kept.DisplayedDecayBand;
    ShowSettings();
    update();
}

// Stops at the first value refused. With Plot Top 80 and Plot Range 5, both are stored in
// m_Settings, the range is refused, and the decay time and everything after it are not read. The
// caller's record is still untouched, and the next OK reads the edits afresh.
void CReverbOptionsDialog::OnOK() {
    ReverbSettings& s = m_Settings;
    // Each value is kept as it is read; "nan" passes no range and is refused too.
    s.PlotTop = float(ReadNumber(*this, kPlotTopEdit));
    s.PlotRange = float(ReadNumber(*this, kPlotRangeEdit));
    // Both limits are allowed. Text that is no number reads as 0, which passes here but fails the
    // lower limits of the plot range and the decay time.
    if (!(s.PlotTop >= -200.0f && s.PlotTop <= 200.0f)) return Refuse("Plot Top must be between -200 and +200");
    if (!(s.PlotRange >= 10.0f && s.PlotRange <= 200.0f)) return Refuse("Plot Range must be between 10 and 200");
    s.MaxDecayTime = float(ReadNumber(*this, kMaxDecayEdit));
    if (!(s.MaxDecayTime >= 1.0f && s.MaxDecayTime <= 30.0f))
        return Refuse("Maximum decay time must be between 1 and 30 seconds.");
    s.StartTimeOffsetMsec = ReadWhole(*this, kOffsetEdit);
    if (s.StartTimeOffsetMsec > 1000)
        return Refuse("Start time offset must be greater than zero and less than 1000 milliseconds.");
    s.AutoResetStartOffsetFlag = platform::IsControlChecked(*this, kAutoResetCheck) ? 1 : 0;
    s.PromptToSave = platform::IsControlChecked(*this, kPromptCheck) ? 1 : 0;
    // The band width is stored as the denominator of the octave fraction: 1 for 1/1 and 3 for 1/3.
    s.OctaveNumber = platform::IsControlChecked(*this, kOctaveRadio) ? 1 : 3;
    const int extrapolation[] = {kFromRt10Radio, kFromRt20Radio, kFromRt30Radio};
    const int smoothing[] = {kNoSmoothingRadio, kAveragingRadio, kSchroederRadio};
    // If no radio of a group is selected, its earlier code stays in the copy.
    for (int k = 0; k < 3; ++k) {
        if (platform::IsControlChecked(*this, extrapolation[k])) s.ExtrapolationMethod = k;
        if (platform::IsControlChecked(*this, smoothing[k])) s.SmoothingMethod = k;
    }
    // The only write to the caller's record, placed after the last check so that it receives
    // either the whole set of values or nothing.
    m_Record = s;
    accept();
}
