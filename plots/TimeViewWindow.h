#pragma once
// Window pieces shared by the spectrogram and 3-D surface views: their Plot Top and Plot Range
// fields with spin bars, the "+" strip toggle, the spin bars' new settings (the spectrum view's
// too), the strip's buttons and layout, the shared commands, inverted selection bands, and the
// level indicator on the colour bar, which puts back the picture's pixels it covered. GUI thread
// only.
#include <QImage>
#include <QPoint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/PixelRect.h"
#include "platform/ui/CanvasFont.h"
#include "plots/SpectrogramScale.h"
#include "plots/TimeViewControls.h"

class CToolBtn;
class FrameActions;
class QFont;
class QLineEdit;
class QPushButton;
class QWidget;
class TLimitScroll;
class TPlotBase;
namespace platform {
class Canvas;
}

// The margin right of the plot that holds the colour bar, its ticks and level labels (the
// widest of `labels`, or a typical one) and, beside them, the turned units a font height wide.
int ColorBarMargin(const platform::FontSpec& font, int fontHeight, const std::vector<AxisLabel>& labels);

// The least distance of two frequency labels along x: a label's width in `font` and a little
// more, and at least 30 pixels.
int FrequencyLabelSpacing(const platform::FontSpec& font);

// Fields 450 and 452 with spin bars 451 (±300, step 5) and 453 (±200, step 5) in `parent`, each
// field's text changes (typed or stepped) sent to `changed` with the field's id.
struct ScaleFields {
    QLineEdit* top = nullptr;
    TLimitScroll* topSpin = nullptr;
    QLineEdit* range = nullptr;
    TLimitScroll* rangeSpin = nullptr;
};
ScaleFields MakeScaleFields(QWidget* parent, const QFont& font, const std::function<void(int)>& changed);
// Button 1410, a flat "+" that takes no focus, shown.
QPushButton* MakeStripToggle(QWidget* parent, const QFont& font, const std::function<void()>& clicked);

void ApplySpinSettings(TLimitScroll* spin, const SpinSettings& settings);
void ApplySpinChange(TLimitScroll* spin, const SpinChange& change);
// The fields as `f` has them; Plot Top's text only when `rewriteTop`.
void ShowScaleFields(const ScaleFields& fields, const TimeViewFieldSettings& f, bool rewriteTop);

// Inverts the pixels of `rect` (drawing it again puts them back).
void InvertBand(platform::Canvas& dc, const platform::PixelRect& rect);

// The level indicator: a 52 × 17 box with its left edge at x, centred on y, its text at the top.
class LevelIndicator {
public:
    static constexpr int kWidth = 52;
    static constexpr int kHeight = 17;
    // Saves the pixels under the box, then draws it (nothing on a canvas without pixels).
    void Draw(platform::Canvas& dc, int x, int y, const std::string& text, const platform::FontSpec& font);
    // Puts back what the last Draw covered; nothing when it drew nothing or was erased already.
    void Erase(platform::Canvas& dc);
    bool Shown() const { return m_bShown; }
    int X = 0;  // where the last indicator stood
    int Y = 0;

private:
    QImage m_Box;
    QImage m_SaveUnder;
    bool m_bShown = false;
};

// The strip's captions in the readout font, transparent, right-aligned 3 pixels left of each
// field: "Plot Top", and "Plot Bottom:" on the log magnitude scale or "Plot Range:".
void DrawScaleCaptions(platform::Canvas& dc, const platform::FontSpec& font, int fontHeight, int stripHeight,
                       int ampScaleType);

// The indicator of `view` erased where it stood and drawn at the place of `level` on the colour
// bar (`scale`; the middle in delta mode), showing `shown` or "Over"/"Under".
void ShowLevelIndicator(TPlotBase& view, LevelIndicator& indicator, const SpectrogramLevelScale& scale, double level,
                        double shown, bool dBScale);
void HideLevelIndicator(TPlotBase& view, LevelIndicator& indicator);
// Repaints the strips right of each pane's top-right corner where the readouts stood.
void InvalidateReadoutCorners(TPlotBase& view, int paneCount);

// The strip's buttons: greyed (and so disabled), latched, and set so (a button that is already
// so is not repainted: a rebuild clears the selection at every column). Null buttons (a view
// without a window) are neither.
bool ButtonGreyed(const CToolBtn* button);
bool ButtonLatched(const CToolBtn* button);
void LatchButton(CToolBtn* button, bool latched);
void GreyButton(CToolBtn* button, bool grey);
// Places the strip's controls of `view` for a strip `stripHeight` high, releases the latched
// `buttons` and repaints the strip (the view leaves zoom mode itself).
void PlaceTimeViewStrip(TPlotBase& view, int stripHeight, std::initializer_list<CToolBtn*> buttons);
// The number typed into Plot Top or Plot Range applied to the spin bar and stored as the
// field's value (`plotTop` and `plotRange` are the settings' fields).
void EditPlotTop(QLineEdit* edit, TLimitScroll* spin, int ampScaleType, float& plotTop, float plotRange);
void EditPlotRange(QLineEdit* edit, TLimitScroll* spin, int ampScaleType, float& plotRange, float plotTop);
// Play latched, the segment played; released again when nothing plays.
void PlayTimeViewSegment(FrameActions& frame, CToolBtn* play, float start, float end);
// The commands both views share: the picture copied (without the "+" button `toggle`) or written,
// help topic `helpTopic`, the Plot Options sheet, and the frame's edit and segment commands on
// [start, end) for the view's `channel`. False for any other id.
bool RunTimeViewCommand(TPlotBase& view, QWidget* toggle, int id, int channel, int helpTopic, float start, float end);
