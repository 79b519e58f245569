/*
 * Shows the transport buttons, the averaging and configuration lists and the file position, and
 * turns clicks on them into changes of the frame's records and commands run through m_pLinks.
 * Control signals enter through the On... handlers; the Fill... and Update... methods go the other
 * way and bring the controls into line with the records. m_LayoutMode is shared by placing,
 * painting and position handling, so a change of mode takes SetLayoutMode and then
 * ArrangeControls. The controls exist only after CreateControls; until then the methods that fill,
 * place or update them return at once.
 */
#include "app/CToolbar.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>

#include "analysis/OperatingMode.h"
#include "analysis/TProcessingChain.h"
#include "analysis/TSpectralData.h"
#include "app/AverageBlockCounts.h"
#include "app/BarRecords.h"
#include "app/CToolBtn.h"
#include "app/DataPaths.h"
#include "app/FramePlotViews.h"
#include "app/FrameRunState.h"
#include "app/RunControlSettings.h"
#include "app/ToolbarLinks.h"
#include "platform/core/FixedText.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/QtText.h"
#include "platform/ui/RgbColour.h"
#include "platform/ui/SystemColours.h"
#include "plots/TSeriesPlot.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TWaveFile.h"

using platform::PixelRect;

const platform::FontSpec CToolbar::kToolbarFont{"Arial", 15};

namespace {

constexpr int kButtonTop = 1;
constexpr int kButtonWidth = 40;
constexpr int kButtonHeight = 32;
constexpr int kTextTop = 9;
// Steps are in units of the position bar, whose range is 0 to 1000: a line step is 1% of the file
// and a page step 10%.
constexpr int kLineStep = 10;
constexpr int kPageStep = 100;
constexpr size_t kAveragingTextChars = 40;
constexpr uint32_t kBorderColour = 0;
constexpr uint32_t kTextColour = 0;
constexpr uint32_t kMultipleInstanceColour = platform::MakeRgb(255, 0, 0);
// Compared through SameConfigurationName, both when the list is filled and when an entry is
// chosen, so that this name never stays as the current one.
constexpr const char* kUndoName = "-Undo";

struct TransportButton {
    int id;
    const char* up;
    const char* down;
    const char* tip;
};

// The order is fixed: Button() finds a button by its id minus kRunButton, and ModeLayout::buttonX
// uses the same index. A new row needs the next id in sequence and an x in each of the three
// layouts.
constexpr TransportButton kTransportButtons[] = {
    {CToolbar::kRunButton, "RunUp", "RunDown", "Run analyzer"},
    {CToolbar::kStopButton, "StopUp", "StopDown", "Stop analyzer"},
    {CToolbar::kRecordButton, "RecUp", "RecDown", "Record wave file"},
    {CToolbar::kPlayButton, "PlayUp", "PlayDown", "Play wave file"},
    {CToolbar::kRewindButton, "RwdUp", "RwdDown", "Rewind to beginning of file"},
    {CToolbar::kEndButton, "FwdUp", "FwdDown", "Move forward to end of file"},
};
constexpr int kTransportButtonCount = int(std::size(kTransportButtons));

// Adds the slash only when it is needed: "a/b" and "c" give "a/b/c", as do "a/b/" and "c". An
// empty folder gives the name alone, not a path from the root.
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

// Where the controls and texts of one mode go, in client pixels. A list's height is that of its
// dropped-down list; a button at x < 0 and an empty bar rectangle are hidden.
struct CToolbar::ModeLayout {
    int buttonX[kTransportButtonCount];  // Run, Stop, Record, Play, Rewind, End
    QRect averagingList;
    QRect positionBar;
    QRect configurationList;
    // The two "Right" values are right edges, since "Avg" and the position time are drawn
    // right-aligned and grow leftwards; endTimeLeft is a left edge.
    int avgTextRight;
    int positionTimeRight;
    PixelRect positionTimeBox;
    int endTimeLeft;
    PixelRect endTimeBox;
};

// Any mode other than Post Process and Recorder gets the Real Time layout. The layouts are static,
// so the returned reference stays valid.
const CToolbar::ModeLayout& CToolbar::LayoutFor(int mode) {
    static const ModeLayout kRealTime{
        {2, 44, -1, -1, -1, -1}, QRect(146, 6, 66, 480), QRect(), QRect(250, 6, 320, 1000), 142, 0, {}, 0, {}};
    // Buttons are 40 wide and stand 42 apart, which leaves 2 pixels between them: Run at 2, Stop
    // at 44, Rewind at 86, End at 128.
    static const ModeLayout kPostProcess{{2, 44, -1, -1, 86, 128},
                                         QRect(230, 6, 66, 480),
                                         QRect(374, 9, 150, 16),
                                         QRect(610, 6, 320, 1000),
                                         228,
                                         372,
                                         PixelRect{300, 5, 372, 22},
                                         527,
                                         PixelRect{526, 5, 600, 22}};
    // Run is hidden here and Record takes the first place. Five buttons show instead of four, so
    // the averaging list, the position bar and the times sit 42 pixels further right than in Post
    // Process.
    static const ModeLayout kRecorder{{-1, 170, 2, 44, 86, 128},
                                      QRect(272, 6, 66, 480),
                                      QRect(416, 9, 150, 16),
                                      QRect(650, 6, 320, 1000),
                                      270,
                                      414,
                                      PixelRect{342, 5, 414, 22},
                                      569,
                                      PixelRect{568, 5, 642, 22}};
    if (mode == kModePostProcess) return kPostProcess;
    if (mode == kModeRecorder) return kRecorder;
    return kRealTime;
}

// The area inside the border: it paints the bar's face and texts and takes the bar's own mouse
// presses (those outside the controls, which are its children).
class CToolbar::ClientArea : public QWidget {
public:
    explicit ClientArea(CToolbar& owner) : QWidget(&owner), m_Owner(owner) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    // The whole area is drawn each time, whatever part was asked for; the rectangle handed to the
    // callback is not used.
    void paintEvent(QPaintEvent* event) override {
        m_Owner.m_Backing.Paint(*this, *event,
                                [this](platform::Canvas& canvas, const PixelRect&) { m_Owner.Paint(canvas); });
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) m_Owner.OnBarMouseDown();
    }
    // Qt sends the second press of a double click here instead of to mousePressEvent, so a left
    // double click resets the averages once, by its first press, and then opens the settings.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) m_Owner.OnBarDoubleClick();
    }

private:
    CToolbar& m_Owner;
};

// m_pFrameLinks is declared before m_pLinks in the class, so it is already constructed when it is
// passed to ChooseToolbarLinks. Keep that order.
CToolbar::CToolbar(BarRecords& frame, QWidget* parent, ToolbarLinks* links)
    : QWidget(parent),
      m_Frame(frame),
      m_pLinks(ChooseToolbarLinks(frame, links, m_pFrameLinks)),
      m_LayoutMode(kModeRealTime) {
    setWindowTitle(QStringLiteral("Toolbar"));
    setObjectName(QStringLiteral("Toolbar"));
    setProperty("controlId", 101);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Must exist before any resize event arrives, because resizeEvent uses m_pClient without a
    // check.
    m_pClient = new ClientArea(*this);
    // A hidden window gets no resize event: the client area is placed here for the first size.
    resize(8000, kBarHeight);
    m_pClient->setGeometry(1, 1, width() - 2, height() - 2);
    // The face and the buttons' greys follow the system colours.
    platform::OnSystemColoursChanged(this, [this] {
        // Before CreateControls the vector is empty and only the repaint happens.
        for (CToolBtn* button : m_Buttons) button->LoadBitmaps();
        m_pClient->update();
    });
}

// Defined here, where ToolbarLinks is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
CToolbar::~CToolbar() = default;

// A second call does nothing. ArrangeControls uses both lists and the position bar unchecked once
// there are buttons, so it is called only after all of them are made.
void CToolbar::CreateControls() {
    if (m_bCreated) return;
    const QFont font = platform::ResolveFont(kToolbarFont);
    for (const TransportButton& b : kTransportButtons) {
        auto* button = new CToolBtn(m_pClient, b.id, b.up, b.down, nullptr, b.tip);
        button->setFocusPolicy(Qt::NoFocus);  // the frame's keys stay the frame's
        connect(button, &CToolBtn::Command, this, [this](int id) { OnCommand(id); });
        m_Buttons.push_back(button);
    }
    auto makeList = [&](int id) {
        auto* list = new QComboBox(m_pClient);
        list->setEditable(false);
        list->setFont(font);
        list->setProperty("controlId", id);
        // Only a click gives a list the keyboard, so that at the start the keys go to the frame.
        list->setFocusPolicy(Qt::ClickFocus);
        // A list that drops down under its box, as high as the layout gives it, rather than a
        // menu laid over the box.
        list->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
        return list;
    };
    m_pAveragingList = makeList(kAveragingListId);
    // Qt emits activated for a user's choice only, not for setCurrentIndex, so refilling a list
    // does not run its handler.
    connect(m_pAveragingList, &QComboBox::activated, this, [this](int index) { OnAveragingChosen(index); });
    m_pPositionBar = new QScrollBar(Qt::Horizontal, m_pClient);
    m_pPositionBar->setProperty("controlId", kPositionBarId);
    m_pPositionBar->setFocusPolicy(Qt::NoFocus);
    // actionTriggered reports user actions and not setValue, so UpdateFilePosition can move the
    // bar without causing a seek.
    connect(m_pPositionBar, &QScrollBar::actionTriggered, this, [this](int action) { OnPositionBarAction(action); });
    m_pConfigurationList = makeList(kConfigurationListId);
    connect(m_pConfigurationList, &QComboBox::activated, this, [this](int index) { OnConfigurationChosen(index); });

    ArrangeControls();
    FillConfigurationList();
    m_pPositionBar->setRange(0, kPositionRange);
    m_pPositionBar->setSingleStep(kLineStep);
    m_pPositionBar->setPageStep(kPageStep);
    // Set last: OnConfigurationChosen ignores choices until everything above is in place.
    m_bCreated = true;
}

QWidget* CToolbar::Client() const { return m_pClient; }

// Id 405 gives index 4. The ids of the lists and the bar, unknown ids and calls before
// CreateControls give null.
CToolBtn* CToolbar::Button(int id) const {
    const int index = id - kRunButton;
    return index >= 0 && index < int(m_Buttons.size()) ? m_Buttons[size_t(index)] : nullptr;
}

// Only stores the mode. Texts and time boxes follow it from the next paint, but the controls stay
// where they are until ArrangeControls.
void CToolbar::SetLayoutMode(int mode) { m_LayoutMode = mode; }

void CToolbar::ArrangeControls() {
    if (m_Buttons.empty()) return;
    const ModeLayout& layout = LayoutFor(m_LayoutMode);
    for (int i = 0; i < kTransportButtonCount; ++i) {
        CToolBtn* button = m_Buttons[size_t(i)];
        const int x = layout.buttonX[i];
        button->setVisible(x >= 0);
        // A hidden button keeps its old geometry; it is placed again when a mode shows it.
        if (x >= 0) button->setGeometry(x, kButtonTop, kButtonWidth, kButtonHeight);
    }
    const QRect& avg = layout.averagingList;
    PlaceList(m_pAveragingList, avg.x(), avg.y(), avg.width(), avg.height());
    const QRect& config = layout.configurationList;
    PlaceList(m_pConfigurationList, config.x(), config.y(), config.width(), config.height());
    // Real Time has an empty rectangle here, which hides the bar.
    m_pPositionBar->setVisible(!layout.positionBar.isEmpty());
    if (!layout.positionBar.isEmpty()) m_pPositionBar->setGeometry(layout.positionBar);
    // "Avg" and the times have their places by mode too.
    m_pClient->update();
}

// Turns the layout's total height into a number of visible rows. With a closed list of 24 pixels
// and rows of 15, a height of 480 gives (480 - 24) / 15 = 30 rows. Both limits of 1 guard the
// edges: no division by zero, and at least one row.
void CToolbar::PlaceList(QComboBox* list, int x, int y, int width, int dropHeight) {
    // The closed list is as high as its font asks; the rest of the height is the dropped list.
    const int closed = list->sizeHint().height();
    list->setGeometry(x, y, width, closed);
    const int itemHeight = std::max(1, QFontMetrics(list->font()).height());
    list->setMaxVisibleItems(std::max(1, (dropHeight - closed) / itemHeight));
    list->show();
}

// ---- configuration list

void CToolbar::FillConfigurationList() {
    if (m_pConfigurationList == nullptr) return;
    m_pConfigurationList->clear();
    m_pConfigurationList->addItem(QString::fromUtf8(kLoadConfigurationText));
    // Entry i of m_ConfigEntries is row i + 1 of the list, because row 0 is "Load Configuration".
    // The vector and the list must be refilled together to keep this true.
    m_ConfigEntries = ListConfigurationFiles(GetFolder(m_Frame.BarDataPaths(), kConfigFolder));
    for (const ConfigurationEntry& entry : m_ConfigEntries)
        m_pConfigurationList->addItem(platform::ToQString(entry.text));

    const std::string_view name = FixedText(m_ConfigurationName);
    // The undo configuration holds the state before a load: it is never shown as the current one.
    if (SameConfigurationName(name, kUndoName)) m_ConfigurationName[0] = '\0';
    // Row 0 stays selected when the name is empty or no file of that name is in the folder.
    int selected = 0;
    if (m_ConfigurationName[0] != '\0') {
        for (size_t i = 0; i < m_ConfigEntries.size(); ++i)
            if (SameConfigurationName(m_ConfigEntries[i].text, FixedText(m_ConfigurationName))) {
                selected = int(i) + 1;
                break;
            }
    }
    m_pConfigurationList->setCurrentIndex(selected);
}

// The order matters: filling the list may empty the name, and the frame must get the name that is
// left. "-Undo" thus reaches the frame as an empty name once the list exists.
void CToolbar::SetConfigurationName(std::string_view name) {
    SetFixedText(m_ConfigurationName, name);
    FillConfigurationList();
    CopyNameToFrame();
}

void CToolbar::ClearConfigurationName() { SetConfigurationName(""); }

void CToolbar::CopyNameToFrame() { m_Frame.KeepConfigurationName(FixedText(m_ConfigurationName)); }

// Row 0 is the heading and loads nothing; row 3 loads entry 2. The analyzer is stopped first, and
// the frame has the new name before the load is requested.
void CToolbar::OnConfigurationChosen(int index) {
    if (!m_bCreated || index <= 0 || index > int(m_ConfigEntries.size())) return;
    // A copy: the stop and the load may refill the list.
    const ConfigurationEntry entry = m_ConfigEntries[size_t(index - 1)];
    m_pLinks->Run(ToolbarLinks::FrameCommand::OnStop);
    // Loading the undo entry leaves the bar without a current name, while its file is still loaded
    // below.
    SetFixedText(m_ConfigurationName, SameConfigurationName(entry.text, kUndoName) ? "" : entry.text);
    CopyNameToFrame();
    m_pLinks->RequestConfigurationLoad(JoinPath(GetFolder(m_Frame.BarDataPaths(), kConfigFolder), entry.fileName));
}

// ---- averaging list

void CToolbar::FillAveragingList() {
    if (m_pAveragingList == nullptr) return;
    const FftSettings& fft = m_Frame.GetFftSettings();
    m_pAveragingList->clear();
    m_pAveragingList->setEnabled(true);
    if (fft.AverageMode != 0) {
        for (const char* speed : kAverageSpeedNames) m_pAveragingList->addItem(QString::fromUtf8(speed));
        // A speed outside the table selects no row instead of a wrong one.
        m_pAveragingList->setCurrentIndex(fft.AverageSpeed < kAverageSpeedChoices ? int(fft.AverageSpeed) : -1);
    } else {
        for (const int count : kAverageBlockCounts) {
            const QString text =
                count == kInfiniteAverageBlocks ? QString::fromUtf8(kInfiniteAverageText) : QString::number(count);
            m_pAveragingList->addItem(text, count);
        }
        // BlockCountToIndex takes an unsigned count, so a negative one is raised to 0 first;
        // otherwise it would turn into a huge number.
        m_pAveragingList->setCurrentIndex(int(BlockCountToIndex(unsigned(std::max(0, fft.AverageBlocks)))));
    }
    m_pClient->update();
}

// The averaging mode decides what a row means: with a nonzero AverageMode the row index is the
// speed itself, otherwise the row's text is read back as a block count, so that "16" stores 16.
// The rows must therefore have been filled for the current mode.
void CToolbar::OnAveragingChosen(int index) {
    if (m_pAveragingList == nullptr || index < 0 || index >= m_pAveragingList->count()) return;
    FftSettings& fft = m_Frame.BarFftSettings();
    if (fft.AverageMode != 0) {
        fft.AverageSpeed = uint16_t(index);
    } else {
        const std::string text =
            platform::FromQString(m_pAveragingList->itemText(index)).substr(0, kAveragingTextChars);
        fft.AverageBlocks =
            text == kInfiniteAverageText ? kInfiniteAverageBlocks : int(std::strtol(text.c_str(), nullptr, 10));
    }
    // Runs after the record is written, since the command takes no value of its own. The
    // configuration name is then cleared, because the settings no longer match the named file.
    m_pLinks->Run(ToolbarLinks::FrameCommand::ApplyAveragingSettings);
    ClearConfigurationName();
    m_pClient->update();
}

// ---- transport

void CToolbar::OnCommand(int id) {
    switch (id) {
    case kRunButton:
    case kRecordButton:
        m_Frame.BarRunState().m_bRemoteRunRequest = 0;
        m_pLinks->Run(ToolbarLinks::FrameCommand::OnRun);
        break;
    case kPlayButton:
        m_Frame.BarRunState().m_bRemoteRunRequest = 0;
        m_pLinks->Run(ToolbarLinks::FrameCommand::PlayRecording);
        break;
    case kStopButton: m_pLinks->Run(ToolbarLinks::FrameCommand::OnStop); break;
    case kRewindButton: Rewind(); break;
    case kEndButton: m_pLinks->Run(ToolbarLinks::FrameCommand::FastForward); break;
    default: break;
    }
}

// Without a current wave only the display is refreshed, which puts the bar at 0 in the modes that
// have one.
void CToolbar::Rewind() {
    if (TWaveFile* wave = m_Frame.CurrentWave()) {
        wave->Rewind();
        wave->SetPosition(0);
        if (m_Frame.BarViews().m_pSeriesPlot != nullptr) m_Frame.BarViews().m_pSeriesPlot->MoveTimeMarker(0.0f);
    }
    UpdateFilePosition(true);
}

// Running with playback latches Run and Play; running without it latches Run and Record; stopped
// latches Stop alone, even if the playback flag is still set. Hidden buttons are updated too, so
// they are right when a mode shows them.
void CToolbar::UpdateTransportButtons() {
    if (m_Buttons.empty()) return;
    const bool running = m_Frame.BarRunState().m_bRunning != 0;
    const bool playing = m_Frame.BarRunState().m_bPlaybackRunning != 0;
    Button(kRunButton)->SetPressed(running ? 1 : 0);
    Button(kStopButton)->SetPressed(running ? 0 : 1);
    Button(kPlayButton)->SetPressed(running && playing ? 1 : 0);
    Button(kRecordButton)->SetPressed(running && !playing ? 1 : 0);
}

// ---- file position

void CToolbar::UpdateFilePosition(bool withEndTime) {
    // Real Time has no position bar and no times, so there is nothing to bring up to date.
    if (m_pPositionBar == nullptr || m_LayoutMode == kModeRealTime) return;
    const TWaveFile* wave = m_Frame.CurrentWave();
    int position = 0;
    if (wave != nullptr && wave->GetFormat().SamplingRate != 0 && wave->GetLength() != 0)
        position =
            int(std::min<uint64_t>(uint64_t(kPositionRange) * wave->GetPosition() / wave->GetLength(), kPositionRange));
    // The position is the share of the length played: frame 44100 of 176400 gives 1000 * 44100 /
    // 176400 = 250. The product is formed in 64 bits, the result is capped at 1000, and a missing
    // or empty wave, or one with no sampling rate, gives 0.
    m_pPositionBar->setValue(position);
    m_Pending.Add(PositionTimeBox());
    if (withEndTime) m_Pending.Add(EndTimeBox());
    m_Pending.RepaintNow(*m_pClient);
}

// Translates Qt's slider actions into scroll codes. An action without a code of its own becomes
// Other, which leaves the bar where it was.
void CToolbar::OnPositionBarAction(int action) {
    ScrollCode code = ScrollCode::Other;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = ScrollCode::LineLeft; break;
    case QAbstractSlider::SliderSingleStepAdd: code = ScrollCode::LineRight; break;
    case QAbstractSlider::SliderPageStepSub: code = ScrollCode::PageLeft; break;
    case QAbstractSlider::SliderPageStepAdd: code = ScrollCode::PageRight; break;
    case QAbstractSlider::SliderMove: code = ScrollCode::ThumbTrack; break;
    default: break;
    }
    // The bar has moved its slider already; the position it ends at is decided here.
    const int tracked = m_pPositionBar->sliderPosition();
    m_pPositionBar->setSliderPosition(m_pPositionBar->value());
    OnHScroll(code, tracked);
}

// Steps count from the bar's value, while the thumb codes take trackPosition as it is. The wave is
// then moved to match, and the bar is set once more from where the wave really is.
void CToolbar::OnHScroll(ScrollCode code, int trackPosition) {
    if (m_pPositionBar == nullptr || m_LayoutMode == kModeRealTime) return;
    int p = m_pPositionBar->value();
    switch (code) {
    case ScrollCode::LineLeft: p -= kLineStep; break;
    case ScrollCode::LineRight: p += kLineStep; break;
    case ScrollCode::PageLeft: p -= kPageStep; break;
    case ScrollCode::PageRight: p += kPageStep; break;
    case ScrollCode::ThumbTrack:
    case ScrollCode::ThumbPosition: p = trackPosition; break;
    case ScrollCode::Other: return;
    }
    // Steps may pass either end: 995 plus a line step is 1005 and becomes 1000.
    p = std::clamp(p, 0, kPositionRange);
    m_pPositionBar->setValue(p);
    TWaveFile* wave = m_Frame.CurrentWave();
    if (wave != nullptr && wave->GetFormat().SamplingRate != 0) {
        // The same share of the wave's length, counted in frames: a time in single precision
        // could miss the last frame when the bar is at its end.
        const auto frame = uint32_t(uint64_t(p) * wave->GetLength() / kPositionRange);
        // The bar's full 1000 gives exactly the wave's length, and 250 of a wave of 176400 frames
        // gives frame 44100.
        wave->Seek(frame);
        if (m_Frame.BarViews().m_pSeriesPlot != nullptr)
            m_Frame.BarViews().m_pSeriesPlot->MoveTimeMarker(float(wave->FramesToSeconds(wave->GetPosition())));
    }
    // Rounding can shift the bar a little. In a wave of 300 frames, 255 asks for frame 76, and
    // frame 76 reads back as 253. With no wave the bar falls back to 0.
    UpdateFilePosition(false);
}

// ---- the bar itself

void CToolbar::OnBarMouseDown() {
    for (TSpectralData* spectrum : m_Frame.BarChain().Spectra()) {
        // The chain may hold empty places, which are skipped.
        if (spectrum == nullptr) continue;
        spectrum->ClearAverages();
        spectrum->ResetPeakHold();
    }
}

void CToolbar::OnBarDoubleClick() { m_pLinks->ShowProcessingSettings(-1); }

std::string CToolbar::PositionTimeText() const {
    if (m_LayoutMode == kModeRealTime) return std::string();
    return FormatSeconds(true, false, m_Frame.GetFilePositionTime(true), 0);
}

std::string CToolbar::EndTimeText() const {
    if (m_LayoutMode == kModeRealTime) return std::string();
    return FormatSeconds(true, false, m_Frame.GetFileEndTime(true), 0);
}

// The boxes only mark what UpdateFilePosition repaints; the texts are placed by the layout's edges
// in Paint. Keep the two in step, or old digits stay on screen.
PixelRect CToolbar::PositionTimeBox() const { return LayoutFor(m_LayoutMode).positionTimeBox; }

PixelRect CToolbar::EndTimeBox() const { return LayoutFor(m_LayoutMode).endTimeBox; }

// The face is filled first because the client area is marked opaque: Qt clears nothing beneath it,
// and text drawn with a transparent background would pile up on the old text.
void CToolbar::Paint(platform::Canvas& canvas) {
    const ModeLayout& layout = LayoutFor(m_LayoutMode);
    canvas.FillRect(PixelRect{0, 0, canvas.Width(), canvas.Height()},
                    platform::SystemColour(platform::SystemColourRole::ButtonFace));
    canvas.SetFont(kToolbarFont);
    canvas.SetBackTransparent(true);
    canvas.SetTextColour(kTextColour);
    canvas.SetTextAlign(platform::TextHAlign::Right, platform::TextVAlign::Top);
    canvas.TextOut(layout.avgTextRight, kTextTop, "Avg");
    if (m_LayoutMode != kModeRealTime) {
        canvas.TextOut(layout.positionTimeRight, kTextTop, PositionTimeText());
        // The end time grows to the right from its left edge, unlike the two texts before it.
        canvas.SetTextAlign(platform::TextHAlign::Left, platform::TextVAlign::Top);
        canvas.TextOut(layout.endTimeLeft, kTextTop, EndTimeText());
    }
    if (m_Frame.GetRunControl().bStartMultipleInstances) {
        // Around the first button's place: Run and Stop reach the other instances too.
        canvas.FrameRect(PixelRect{1, 0, kButtonWidth + 3, kButtonHeight + 2}, kMultipleInstanceColour);
    }
}

void CToolbar::paintEvent(QPaintEvent* event) {
    // Only the border shows: the client area covers the rest.
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setPen(Qt::NoPen);
    painter.setBrush(platform::ToQColor(kBorderColour));
    painter.drawRect(rect());
}

void CToolbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A bar narrower or lower than its two border pixels gives a size of 0 instead of a negative
    // one.
    m_pClient->setGeometry(1, 1, std::max(0, width() - 2), std::max(0, height() - 2));
}
