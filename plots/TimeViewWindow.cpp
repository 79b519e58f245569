/*
 * Connects the plain values of the time views' strip and readouts to Qt widgets, the canvas and
 * the frame. Each field reports a text change with its id through a callback; EditPlotTop and
 * EditPlotRange then read the text, adjust the spin bar and store the number in the caller's
 * variable. The level indicator saves the pixels beneath it, so it must be erased before it is
 * drawn elsewhere or the picture under it changes. Menu commands are either carried out on the
 * view or passed to its frame.
 */
#include "plots/TimeViewWindow.h"

#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>

#include "app/CToolBtn.h"
#include "app/TLimitScroll.h"
#include "platform/core/HelpService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/QtText.h"
#include "platform/ui/SystemColours.h"
#include "plots/FrameActions.h"
#include "plots/LimitScrollStep.h"
#include "plots/TPlotBase.h"
#include "plots/TimeViewReadouts.h"

using platform::PixelRect;

namespace {

// The control ids are the spectrum view's, which has the same strip fields.
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

QLineEdit* MakeField(QWidget* parent, int id, const QFont& font, const std::function<void(int)>& changed) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setFont(font);
    // textChanged is also emitted when code calls setText, not only when the user types, so the
    // callback has to cope with both. The parent is the connection's context and owns the field.
    QObject::connect(edit, &QLineEdit::textChanged, parent, [changed, id] { changed(id); });
    return edit;
}

}  // namespace

ScaleFields MakeScaleFields(QWidget* parent, const QFont& font, const std::function<void(int)>& changed) {
    ScaleFields f;
    f.top = MakeField(parent, kPlotTopEdit, font, changed);
    // The field is created first because its spin bar takes a pointer to it. These limits and
    // steps hold until ApplySpinSettings or ApplySpinChange replaces them.
    f.topSpin = new TLimitScroll(parent, kPlotTopSpin, f.top, 300.0f, -300.0f, 5.0f);
    f.range = MakeField(parent, kPlotRangeEdit, font, changed);
    f.rangeSpin = new TLimitScroll(parent, kPlotRangeSpin, f.range, 200.0f, -200.0f, 5.0f);
    return f;
}

QPushButton* MakeStripToggle(QWidget* parent, const QFont& font, const std::function<void()>& clicked) {
    auto* button = new QPushButton(QStringLiteral("+"), parent);
    button->setObjectName(QString::number(int(kToggleStripButton)));
    button->setFlat(true);
    button->setFont(font);
    // A click on the toggle leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button, &QPushButton::clicked, parent, [clicked] { clicked(); });
    // Qt keeps a child hidden if it is created after its parent was shown, so it is shown
    // explicitly.
    button->show();
    return button;
}

int ColorBarMargin(const platform::FontSpec& font, int fontHeight, const std::vector<AxisLabel>& labels) {
    const QFontMetrics metrics(platform::ResolveFont(font));
    // Measuring "-120.0" first gives the margin a minimum width, even with no labels or only short
    // ones.
    int widest = metrics.horizontalAdvance(QStringLiteral("-120.0"));
    for (const AxisLabel& label : labels)
        widest = std::max(widest, metrics.horizontalAdvance(platform::ToQString(label.Text)));
    // The fixed parts add up to 30: a widest label of 40 and a font height of 16 give a margin of
    // 86.
    return 10 + 8 + 4 + widest + 4 + fontHeight + 4;
}

int FrequencyLabelSpacing(const platform::FontSpec& font) {
    const QFontMetrics metrics(platform::ResolveFont(font));
    // The 4 extra pixels keep neighbouring labels apart, and small fonts still get at least 30.
    return std::max(30, metrics.horizontalAdvance(QStringLiteral("-20.0k")) + 4);
}

void ApplySpinSettings(TLimitScroll* spin, const SpinSettings& s) {
    if (!spin) return;
    if (s.format) spin->SetFormat(s.format);
    spin->m_Mode = s.mode;
    spin->m_Step = s.step;
    spin->m_Maximum = s.maximum;
    spin->m_Minimum = s.minimum;
}

void ApplySpinChange(TLimitScroll* spin, const SpinChange& c) {
    if (!spin) return;
    if (c.format) spin->SetFormat(c.format);
    spin->m_Mode = c.mode;
    spin->m_Step = c.step;
    // An unset limit leaves the spin bar's present one in force, unlike ApplySpinSettings, which
    // overwrites both.
    if (c.maximum) spin->m_Maximum = *c.maximum;
    if (c.minimum) spin->m_Minimum = *c.minimum;
}

void ShowScaleFields(const ScaleFields& fields, const TimeViewFieldSettings& f, bool rewriteTop) {
    // Both fields are needed before anything is written, while either spin bar may be missing on
    // its own.
    if (!fields.top || !fields.range) return;
    // Rewriting the text moves the cursor to the end, so a caller can spare a field that is being
    // typed into.
    if (rewriteTop) fields.top->setText(platform::ToQString(f.topText));
    // Settings follow the text on purpose: setText runs the change callback, and if that sets
    // limits through ApplySpinChange, the ones applied here come last and stay.
    if (f.topSpin) ApplySpinSettings(fields.topSpin, *f.topSpin);
    fields.range->setText(platform::ToQString(f.rangeText));
    fields.range->setEnabled(f.rangeEnabled);
    if (fields.rangeSpin) fields.rangeSpin->setEnabled(f.rangeEnabled);
    if (f.rangeSpin) ApplySpinSettings(fields.rangeSpin, *f.rangeSpin);
}

void InvertBand(platform::Canvas& dc, const PixelRect& r) {
    if (r.IsEmpty()) return;
    dc.Save();
    // Inverting the same band twice restores the picture, so one function both shows and removes a
    // marking.
    dc.SetDrawMode(platform::DrawMode::Invert);
    dc.SetPen(platform::Pen{0, 1, platform::PenStyle::Null});
    dc.SetBrush(platform::Brush::Solid(0));
    // Without a pen the fill stops one pixel short of the right and bottom edges.
    dc.Rectangle(PixelRect{r.left, r.top, r.right + 1, r.bottom + 1});
    dc.Restore();
}

void LevelIndicator::Draw(platform::Canvas& dc, int x, int y, const std::string& text, const platform::FontSpec& font) {
    // The box is centred on y, and Erase works out the same top edge from the stored Y.
    const PixelRect box{x, y - kHeight / 2, x + kWidth, y - kHeight / 2 + kHeight};
    QImage under = dc.CopyOut(box);
    // Without a copy of the pixels beneath, Erase could not restore them, so nothing is drawn and
    // the earlier state is kept.
    if (under.isNull()) return;
    m_SaveUnder = under;
    // The image is made once and reused; the full-size rectangle below covers the previous text on
    // each draw. The inner block ends its canvas before the image is copied to the view.
    if (m_Box.isNull()) m_Box = QImage(kWidth, kHeight, QImage::Format_RGB32);
    {
        platform::Canvas b(m_Box);
        b.SetPen(platform::Pen{kBlack, 1});
        b.SetBrush(platform::Brush::Solid(kWhite));
        b.Rectangle(PixelRect{0, 0, kWidth, kHeight});
        b.SetFont(font);
        b.SetTextColour(kBlack);
        b.SetBackColour(kWhite);
        b.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
        b.TextOut(kWidth / 2, 1, text);
    }
    dc.CopyFrom(m_Box, PixelRect{0, 0, kWidth, kHeight}, box.left, box.top);
    X = x;
    Y = y;
    m_bShown = true;
}

void LevelIndicator::Erase(platform::Canvas& dc) {
    if (!m_bShown) return;
    m_bShown = false;
    // X and Y must still be those of the last Draw, or the saved pixels land in the wrong place.
    // With the flag cleared, a second Erase does nothing.
    dc.CopyFrom(m_SaveUnder, PixelRect{0, 0, m_SaveUnder.width(), m_SaveUnder.height()}, X, Y - kHeight / 2);
}

void DrawScaleCaptions(platform::Canvas& dc, const platform::FontSpec& font, int fontHeight, int stripHeight,
                       int ampScaleType) {
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetTextColour(platform::SystemColour(platform::SystemColourRole::ButtonText));
    dc.SetBackTransparent(true);
    dc.SetFont(font);
    dc.SetTextAlign(platform::TextHAlign::Right, platform::TextVAlign::Top);
    // Taking the positions from the same layout as the controls keeps each caption beside its
    // field. Right alignment makes the text end 3 pixels before it, whatever its length.
    for (const StripControlPlace& p : LayoutTimeViewStrip(stripHeight)) {
        if (p.id != kPlotTopEdit && p.id != kPlotRangeEdit) continue;
        // On the log magnitude scale the second field holds the bottom of the scale, hence the
        // different word.
        const char* caption = p.id == kPlotTopEdit ? "Plot Top" : ampScaleType == 2 ? "Plot Bottom:" : "Plot Range:";
        dc.TextOut(p.rect.left - 3, p.rect.top + fontHeight / 2 - 4, caption);
    }
    dc.Restore();
}

void ShowLevelIndicator(TPlotBase& view, LevelIndicator& indicator, const SpectrogramLevelScale& scale, double level,
                        double shown, bool dBScale) {
    const PixelRect plot = view.PlotArea();
    // `level` decides where the indicator stands, while `shown` is the number printed in it, so
    // the two may be in different units.
    const SpectrogramLevelScale::BarPoint p = scale.BarPosition(level, plot, view.IsDeltaMode());
    TPlotBase::WindowCanvas dc(view);
    if (dc) {
        // Erasing first matters: otherwise Draw would save the old box as part of the picture and
        // a later Erase would paint it back.
        indicator.Erase(*dc);
        indicator.Draw(*dc, p.x, p.y, IndicatorText(p.y, plot.top, plot.bottom, shown, dBScale), view.ReadoutFont());
    }
    indicator.X = p.x;
    indicator.Y = p.y;
}

void HideLevelIndicator(TPlotBase& view, LevelIndicator& indicator) {
    TPlotBase::WindowCanvas dc(view);
    if (dc) indicator.Erase(*dc);
}

void InvalidateReadoutCorners(TPlotBase& view, int paneCount) {
    const PixelRect panes[] = {paneCount == 2 ? view.UpperPaneRect() : view.PlotArea(), view.LowerPaneRect()};
    const PlotMargins boxes = view.Margins();
    for (int pane = 0; pane < (paneCount == 2 ? 2 : 1); ++pane) {
        const PixelRect& r = panes[pane];
        // The strip lies just above the pane's top edge and to the right of its right edge: a top
        // of 50 and a yBoxHeight of 20 cover rows 40 to 49.
        view.InvalidateRect(PixelRect{r.right, r.top - boxes.yBoxHeight / 2, r.right + boxes.xBoxWidth, r.top}, true);
    }
}

// These four helpers accept a null button, so a view may lack any of them; a missing one counts as
// neither grey nor latched.
bool ButtonGreyed(const CToolBtn* button) { return button && button->IsGrey(); }
bool ButtonLatched(const CToolBtn* button) { return button && button->IsLatched(); }
void LatchButton(CToolBtn* button, bool latched) {
    if (button) button->SetPressed(latched ? 1 : 0);
}
void GreyButton(CToolBtn* button, bool grey) {
    if (button && button->IsGrey() != grey) button->SetGrey(grey);
}

void PlaceTimeViewStrip(TPlotBase& view, int stripHeight, std::initializer_list<CToolBtn*> buttons) {
    for (const StripControlPlace& p : LayoutTimeViewStrip(stripHeight)) {
        QWidget* control = view.ChildControl(p.id);
        TPlotBase::PlaceChild(control, PixelRect{p.rect.left, p.rect.top, p.rect.right, p.rect.bottom});
        if (control) control->update();
    }
    // Buttons still latched come up again when the strip is laid out.
    for (CToolBtn* latched : buttons)
        if (ButtonLatched(latched)) latched->SetPressed(0);
    // The captions are painted on the view and are not widgets, so the whole width of the strip
    // has to be redrawn.
    view.InvalidateRect(PixelRect{0, 0, view.GetClientRect().right, stripHeight}, true);
}

void EditPlotTop(QLineEdit* edit, TLimitScroll* spin, int ampScaleType, float& plotTop, float plotRange) {
    // The range goes along because on the log scale it is the bottom, which sets the lowest top
    // the spin bar may reach. `edit` must not be null, while the spin bar may be.
    const FieldEdit e = PlotTopEdited(ampScaleType, ReadLimitScrollValue(edit->text().toStdString()), plotRange);
    if (e.spin) ApplySpinChange(spin, *e.spin);
    if (e.store) plotTop = *e.store;
}

void EditPlotRange(QLineEdit* edit, TLimitScroll* spin, int ampScaleType, float& plotRange, float plotTop) {
    const FieldEdit e = PlotRangeEdited(ampScaleType, ReadLimitScrollValue(edit->text().toStdString()), plotTop);
    if (e.spin) ApplySpinChange(spin, *e.spin);
    if (e.replaceText) {
        // An unblocked setText would emit textChanged and enter the field's handler again before
        // plotRange is stored.
        const QSignalBlocker quiet(edit);  // the replaced text is this change's own
        edit->setText(QString::fromLatin1(e.replaceText));
    }
    if (e.store) plotRange = *e.store;
}

void PlayTimeViewSegment(FrameActions& frame, CToolBtn* play, float start, float end) {
    // The button is latched before playback is requested and released only if the frame refuses;
    // after a successful start, releasing it is left to other code.
    LatchButton(play, true);
    if (!frame.PlaySegment(start, end)) LatchButton(play, false);
}

bool RunTimeViewCommand(TPlotBase& view, QWidget* toggle, int id, int channel, int helpTopic, float start, float end) {
    constexpr int kPlotOptionsCommand = 57768;  // the frame's "Plot Options...\tF5"
    switch (id) {
    case kTimeViewCopyBitmap:
        // The toggle is a child of the view, so it is hidden while the picture is copied.
        if (toggle) toggle->hide();
        view.CopyBitmapToClipboard();
        if (toggle) toggle->show();
        return true;
    case kTimeViewWriteBitmapFile: view.WriteBitmapFile(nullptr); return true;
    case kTimeViewHelp: platform::ShowHelpTopic(helpTopic); return true;
    default: break;
    }
    FrameActions* frame = view.Actions();
    // The commands above need no frame. Those below count as handled even when there is none, so
    // true means the id was recognised, not that something happened.
    switch (id) {
    case kOptionsButton:
    case kTimeViewProperties:
        // Posted, so that the frame opens its sheet once this handler has returned.
        if (!frame) return true;
        // With the window as context, Qt drops the call if the window is destroyed first. The
        // captured frame pointer must still be valid when the timer fires.
        if (view.Window())
            QTimer::singleShot(0, view.Window(), [frame] { frame->OnCommand(kPlotOptionsCommand); });
        else
            frame->OnCommand(kPlotOptionsCommand);
        return true;
    case kTimeViewCut:
        if (frame) frame->OnEditCut();
        return true;
    case kTimeViewCopyWave:
        if (frame) frame->OnEditCopy();
        return true;
    case kTimeViewMute:
        if (frame) frame->OnEditMute();
        return true;
    case kTimeViewTimeSeries:
        if (frame) frame->ShowSegmentInTimeSeries(start, end);
        return true;
    case kTimeViewAverageSpectrum:
        if (frame) frame->ComputeSegmentAverageSpectrum(start, end);
        return true;
    case kTimeViewSpectrogram:
        if (frame) frame->RebuildSpectrogramFromWave(start, end, channel, true);
        return true;
    case kTimeViewSurface:
        if (frame) frame->RebuildSurfacePlotFromWave(start, end, channel, true);
        return true;
    // Filter, Play and Autoscale from the context menu end up here, so the caller has to handle
    // them itself.
    default: return false;
    }
}
