/*
 * Shows a measured left-to-right delay in a Qt tool window and lets the user copy or type it into
 * the analyzer's processing delay. Setup prepares the correlation and has to succeed before Update
 * can measure. Update then pulls one block pair through ReadBlockPair, from the wave or the
 * capture ring, lets the correlation write m_DelayMs, and repaints. paintEvent draws only from
 * m_DelayMs, the settings and the too-long flag. Settings and analyzer are held by reference, so
 * edits reach the owner's objects at once.
 */
#include "utilities/TDelayFinder.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

#include "analysis/FftSettings.h"
#include "analysis/OperatingMode.h"
#include "audio/SoundPorts.h"
#include "audio/TSoundInput.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasFont.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/SystemColours.h"
#include "platform/ui/WidgetPlacement.h"
#include "utilities/CDelayFinderOptionsDialog.h"
#include "utilities/DelayFinderSettings.h"
#include "utilities/UtilityWindowActions.h"
#include "utilities/UtilityWindowContext.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr uint32_t kBlack = 0x000000;
const platform::FontSpec kControlFont{"Arial", 15, 0};

uint32_t ButtonFace() { return platform::SystemColour(platform::SystemColourRole::ButtonFace); }

}  // namespace

// The references taken here must outlive the window. The controls do not exist until Create, which
// is why LayoutControls and ShowProcessingDelay test their pointers first.
TDelayFinder::TDelayFinder(const UtilityWindowContext& context, DelayFinderSettings& settings, FftSettings& analyzer)
    : QWidget(context.parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowCloseButtonHint),
      m_Actions(context.actions),
      m_Ports(context.ports),
      m_Fft(analyzer),
      m_LeftScaling(context.scaling[0]),
      m_Settings(settings) {
    setObjectName(QStringLiteral("Delay Finder"));
    // Qt then leaves the background unerased, so paintEvent has to fill the area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(kMinClientWidth, kMinClientHeight);
    m_pPlacement = std::make_unique<platform::WidgetPlacement>(this, this);
}

TDelayFinder::~TDelayFinder() = default;

void TDelayFinder::Create(const platform::ScreenRect& rect, bool hidden) {
    setWindowTitle(QStringLiteral("Delay Finder"));
    platform::PlaceWindow(*this, rect);
    m_pOptions = new QPushButton(QStringLiteral("Options..."), this);
    m_pApply = new QPushButton(QStringLiteral("Apply to Processing Delay -->"), this);
    m_pDelayEdit = new QLineEdit(this);
    platform::SetControlId(m_pApply, IDC_APPLY);
    platform::SetControlId(m_pOptions, IDC_OPTIONS);
    platform::SetControlId(m_pDelayEdit, IDC_DELAY_EDIT);
    for (QPushButton* button : {m_pOptions, m_pApply}) {
        button->setAutoDefault(false);
        // Without focus on the buttons, a click on one leaves the keyboard with the delay edit.
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_pApply, &QPushButton::clicked, this, [this] { OnApplyToProcessingDelay(); });
    connect(m_pOptions, &QPushButton::clicked, this, [this] { OnOptions(); });
    // textEdited reports the user's typing and not setText, so showing a value does not write it
    // back to the analyzer.
    connect(m_pDelayEdit, &QLineEdit::textEdited, this, [this] { OnProcessingDelayChanged(); });
    InitializeWindow();
    LayoutControls();
    if (Setup()) {
        // A delay measured under earlier settings would be misleading, so the display restarts at
        // zero until the next successful measurement.
        m_DelayMs = 0.0f;
        update();
    }
    if (!hidden) show();
}

void TDelayFinder::InitializeWindow() {
    const QFont font = platform::ResolveFont(kControlFont);
    m_pOptions->setFont(font);
    m_pApply->setFont(font);
    m_pDelayEdit->setFont(font);
    Setup();
}

bool TDelayFinder::Setup() {
    const FftSettings& fft = m_Fft;
    if (fft.Format.NumChannels == 1) {
        platform::ShowMessageBox("The Delay Finder utility requires stereo operation.  It will now be shutdown",
                                 platform::kProductTitle, platform::MessageBoxIcon::Information,
                                 platform::MessageBoxButtons::Ok);
        // The window is not destroyed here. Callers still run on after the false return and must
        // not treat the correlation as ready.
        m_Actions.PostUtilityCloseNotice(this);
        return false;
    }
    // Done before the correlation is prepared, so the edit shows the current delay even if that
    // step fails.
    ShowProcessingDelay();
    if (!m_Correlation.Setup(fft, m_LeftScaling, m_Settings.MaxDelayMsec)) {
        platform::ShowMessageBox("Insufficient Memory", platform::kProductTitle, platform::MessageBoxIcon::None,
                                 platform::MessageBoxButtons::Ok);
        return false;
    }
    return true;
}

bool TDelayFinder::ReadsWave() const {
    return m_Actions.OperatingMode() == kModePostProcess || m_Actions.IsPlaybackRunning();
}

bool TDelayFinder::ReadBlockPair() {
    // The old flag is kept for the comparison at the end. Clearing the flag first also removes the
    // message once the source becomes a wave.
    const bool wasTooLong = m_bTooLongForLive;
    m_bTooLongForLive = false;
    bool read = false;
    if (ReadsWave()) {
        const TWaveFile* wave = m_Actions.CurrentWave();
        read = wave && m_Correlation.ReadFromWave(*wave);
    } else if (const TSoundInput* input = m_Ports.Input()) {
        const int32_t needed = m_Correlation.FramesNeeded();
        const int32_t ring = input->GetRingSize();
        // A block pair longer than the ring can never be read live: say so rather than keep
        // showing the last delay as if it were measured.
        m_bTooLongForLive = ring > 0 && needed > ring;
        // Soon after capture starts the ring may hold fewer frames than needed. That is no error:
        // false is returned and a later block tries again.
        if (!m_bTooLongForLive && input->GetFilledCount() >= needed) {
            // Both buffers must have room for all needed frames before Read fills them. As members
            // they keep their capacity, so repeated blocks of the same length allocate nothing.
            m_RingLeft.resize(size_t(needed));
            m_RingRight.resize(size_t(needed));
            read = input->Read(m_Correlation.RingStart(input->GetWriteIndex(), ring), needed, m_RingLeft.data(),
                               m_RingRight.data());
            // Frames go to the correlation only after a successful read, so a failed one does not
            // overwrite the samples it holds.
            if (read) m_Correlation.StoreRingFrames(m_RingLeft.data(), m_RingRight.data());
        }
    }
    // In the too-long case Update returns before its own repaint, so the switch between message
    // and value has to be drawn from here.
    if (wasTooLong != m_bTooLongForLive) update();
    return read;
}

void TDelayFinder::Update() {
    // On failure at either step the last delay stays on the screen.
    if (!m_Correlation.IsReady() || !ReadBlockPair()) return;
    if (!m_Correlation.Measure(&m_DelayMs)) return;
    // Repaints at once, leaving out the bottom 25 pixels so the controls do not flicker. At height
    // 100 that is rows 0 to 74, while the buttons start at row 78.
    repaint(0, 0, width(), std::max(height() - 25, 0));
}

float TDelayFinder::GetDelayInUnits() const { return DelayInUnits(m_DelayMs, m_Settings); }

std::string TDelayFinder::DisplayText() const {
    if (m_bTooLongForLive) return kTooLongForLive;
    return DelayText(m_DelayMs, m_Settings);
}

void TDelayFinder::ShowProcessingDelay() {
    if (!m_pDelayEdit) return;
    const QSignalBlocker quiet(m_pDelayEdit);
    m_pDelayEdit->setText(QString::fromStdString(ProcessingDelayText(m_Fft.DelayTimeMsec)));
}

void TDelayFinder::OnApplyToProcessingDelay() {
    // The setting changes first and the edit is refreshed from it, so the text shows what was
    // actually stored.
    ApplyMeasuredDelay(m_Fft, m_DelayMs);
    ShowProcessingDelay();
}

void TDelayFinder::OnProcessingDelayChanged() {
    // The edit is not rewritten while the user types, which would move the cursor and reformat
    // half-typed numbers.
    if (m_pDelayEdit) ApplyTypedProcessingDelay(m_Fft, m_pDelayEdit->text().toStdString().c_str());
}

void TDelayFinder::OnOptions() {
    CDelayFinderOptionsDialog dialog(this, m_Settings);
    if (dialog.DoModal() != QDialog::Accepted) return;
    // Taken over only on acceptance. The maximum delay may have changed, so the correlation has to
    // be set up again before the next Update.
    m_Settings = dialog.Settings();
    if (Setup()) {
        m_DelayMs = 0.0f;
        update();
    }
}

void TDelayFinder::LayoutControls() {
    if (!m_pApply) return;
    const int ch = height();
    // The row is anchored to the bottom edge. It ends at x = 328, inside the minimum width of 342.
    m_pOptions->setGeometry(2, ch - 22, 60, 20);
    m_pApply->setGeometry(66, ch - 22, 180, 20);
    m_pDelayEdit->setGeometry(250, ch - 22, 78, 20);
}

void TDelayFinder::closeEvent(QCloseEvent* event) {
    // The frame closes the window through its toggle command, which records the placement.
    event->ignore();
    m_Actions.PostUtilityCloseNotice(this);
}

void TDelayFinder::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutControls();
}

void TDelayFinder::paintEvent(QPaintEvent* event) {
    platform::Canvas canvas(*this, true);
    // Keeps the partial repaint from Update off the control strip, although the drawing below
    // covers the whole client area.
    canvas.LimitTo(event->region());
    const int cw = width();
    const int ch = height();
    canvas.FillRect({0, 0, cw, ch}, ButtonFace());
    const std::string text = DisplayText();
    // The value fills the area above the controls; a message about the input keeps the small font.
    int fontHeight = ch < 43 || m_bTooLongForLive ? 15 : ch - 28;
    // The text length plus two gives a rough column count. It serves only the size limit below,
    // which skips the text in extremely large windows.
    const int columns = std::max(int(text.size()) + 2, 3);
    if (!text.empty() && fontHeight <= 500 && cw / columns <= 500) {
        canvas.SetFont({"Arial", fontHeight, 0});
        // The height alone would let a wide value run past the window's right edge: the font
        // shrinks until the text fits the width.
        const int room = std::max(cw - 4, 1);
        const int wide = canvas.TextExtent(text).width;
        if (wide > room && fontHeight > 8) {
            // Scales by the measured width: height 72, room 338 and text width 400 give 72 * 338 /
            // 400 = 60. The floor of 8 keeps it readable, even if a long text then overruns.
            fontHeight = std::max(8, fontHeight * room / wide);
            canvas.SetFont({"Arial", fontHeight, 0});
        }
        canvas.SetBackTransparent(true);
        canvas.SetTextColour(kBlack);
        canvas.TextOut(2, 2, text);
    }
    canvas.SetPen(platform::Pen{kBlack, 1});
    canvas.MoveTo(0, ch - 27);
    canvas.LineTo(cw, ch - 27);
}
