/*
 * Shows a scrolling slice of the values behind a plot without keeping a copy of them. Sources
 * bundles the pointers, settings and series bindings afresh for each row count and each paint, and
 * the DataViewTable functions turn that bundle into headers and cells. The settings and the series
 * callback must be in place before Create, which already counts rows for the scroll range.
 * Scrolling only moves the bar and asks for a repaint, which then starts its rows at the bar's
 * position.
 */
#include "utilities/CDataView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>

#include "analysis/FftSettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/PlotWindowHandler.h"

namespace {

const platform::FontSpec kFont{"Arial", 15, 0};
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr int kHeaderY = 2;
constexpr int kFirstRowY = 20;

}  // namespace

// The scroll bar stays null until Create, which is why the methods that use it later check for
// null first.
CDataView::CDataView()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint) {}

CDataView::~CDataView() = default;

void CDataView::Create(QWidget* owner, int x, int y, const TSpectralData* source1, const TSpectralData* source2,
                       int channel, int kind) {
    m_pSource1 = source1;
    m_pSource2 = source2;
    m_Channel = channel;
    m_Kind = kind;
    // A window of its own rather than a Qt child of the plot window: the view that owns it
    // deletes it, also when the plot window goes first.
    (void)owner;
    setObjectName(QStringLiteral("DataView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pScrollBar = new QScrollBar(Qt::Vertical, this);
    platform::SetControlId(m_pScrollBar, kScrollBarId);
    m_pScrollBar->setSingleStep(1);
    m_pScrollBar->setPageStep(kPageRows);
    // The bar's own actions come through OnVScroll, so the position moves as the codes say.
    connect(m_pScrollBar, &QScrollBar::actionTriggered, this, [this](int action) {
        // Qt has already moved sliderPosition for this action, but not yet value. It is read first
        // because setValue in OnVScroll changes it.
        const int position = m_pScrollBar->sliderPosition();
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: OnVScroll(platform::kScrollLineLeft, 0); break;
        case QAbstractSlider::SliderSingleStepAdd: OnVScroll(platform::kScrollLineRight, 0); break;
        case QAbstractSlider::SliderPageStepSub: OnVScroll(platform::kScrollPageLeft, 0); break;
        case QAbstractSlider::SliderPageStepAdd: OnVScroll(platform::kScrollPageRight, 0); break;
        case QAbstractSlider::SliderMove: OnVScroll(platform::kScrollThumbTrack, position); break;
        default: return;
        }
        // Qt copies sliderPosition into value once this handler returns. Making the two equal
        // keeps the position OnVScroll chose.
        m_pScrollBar->setSliderPosition(m_pScrollBar->value());
    });
    // The size must be set before InitializeWindow, because the scroll range is computed from
    // height().
    setGeometry(x, y, kWidth, kHeight);
    m_pScrollBar->setGeometry(kWidth - kScrollBarWidth, 0, kScrollBarWidth, kHeight);
    InitializeWindow();
}

void CDataView::InitializeWindow() {
    SetScrollRange();
    setWindowTitle(QString::fromUtf8(DataViewTitle(m_Kind)));
}

void CDataView::SetDataSource(const TSpectralData* source1, const TSpectralData* source2) {
    m_pSource1 = source1;
    m_pSource2 = source2;
    InitializeWindow();
    update();
}

void CDataView::SetScrollRange() {
    if (!m_pScrollBar) return;
    // A negative difference becomes 0, so a short list has nowhere to scroll. Qt's setRange also
    // pulls the current position into the new range when a new source has fewer rows.
    m_pScrollBar->setRange(0, std::max(0, GetRowCount() - height() / kRowPitch));
}

DataViewSources CDataView::Sources() const {
    DataViewSources s;
    s.kind = m_Kind;
    s.source1 = m_pSource1;
    s.source2 = m_pSource2;
    s.channelProcessing = m_pFftSettings ? m_pFftSettings->ChannelProcessing : 0;
    // The bindings are fetched on every call instead of being stored, so a time series that is
    // bound anew shows up at the next paint.
    if (m_Kind == kDataViewTimeSeries && m_ReadSeries) s.series = m_ReadSeries();
    return s;
}

int CDataView::GetRowCount() const { return DataViewRowCount(Sources()); }

int CDataView::ScrollPosition() const { return m_pScrollBar ? m_pScrollBar->value() : 0; }

void CDataView::OnVScroll(int code, int position) {
    if (!m_pScrollBar) return;
    int target = m_pScrollBar->value();
    switch (code) {
    case platform::kScrollLineLeft: target -= 1; break;
    case platform::kScrollLineRight: target += 1; break;
    case platform::kScrollPageLeft: target -= kPageRows; break;
    case platform::kScrollPageRight: target += kPageRows; break;
    case platform::kScrollThumbPosition:
    case platform::kScrollThumbTrack: target = position; break;
    default: return;
    }
    // A paint that arrives while the flag is down stops after the white fill; the update() below
    // then asks for the complete one.
    m_bDrawingEnabled = false;
    // setValue limits the target to the bar's range, so a line up from 0 asks for -1 and stays at
    // 0.
    m_pScrollBar->setValue(target);
    m_bDrawingEnabled = true;
    update();
}

// Leaves out the header line and the first column. The area starts at x 98 + 3 = 101, so
// paintEvent finds column 0, which ends at 98, outside it and does not format its cells.
void CDataView::InvalidateValues() { update(kColumnRight[0] + 3, kFirstRowY - 1, width(), height()); }

void CDataView::paintEvent(QPaintEvent* event) {
    platform::Canvas dc(*this, true);
    dc.LimitTo(event->region());
    const int w = width();
    const int h = height();
    // The whole window is filled here because WA_OpaquePaintEvent tells Qt not to clear it
    // beforehand.
    dc.FillRect({0, 0, w, h}, kWhite);
    if (!m_bDrawingEnabled) return;
    dc.SetPen(platform::Pen{kGridColour, 1});
    for (int i = 0; i <= h / kRowPitch; ++i) {
        dc.MoveTo(0, i * kRowPitch);
        dc.LineTo(w, i * kRowPitch);
    }
    for (int i = 0; i <= w / 100; ++i) {
        dc.MoveTo(i * 100, 0);
        dc.LineTo(i * 100, h);
    }
    // Taken once, so that the headers, row count and cells of one paint come from the same bundle.
    const DataViewSources sources = Sources();
    dc.SetFont(kFont);
    dc.SetTextColour(kBlack);
    dc.SetBackTransparent(true);
    dc.SetTextAlign(platform::TextHAlign::Right, platform::TextVAlign::Top);
    const QRect area = event->rect();
    // Column 3 needs room beside the first two.
    const int columns = w > 200 ? 3 : 2;
    // A column counts as the 100 pixels left of its right edge, and its texts are built only if
    // that strip meets the area to repaint.
    auto visible = [&](int column) {
        return kColumnRight[column] >= area.left() && kColumnRight[column] - 100 <= area.right();
    };
    for (int c = 0; c < columns; ++c)
        if (visible(c)) dc.TextOut(kColumnRight[c], kHeaderY, DataViewHeader(sources, c));
    const int rows = DataViewRowCount(sources);
    const uint32_t first = DataViewFirstIndex(sources);
    // One pitch goes to the header: a height of 218 gives 218 / 18 - 1 = 11 rows, the last one at
    // y 20 + 10 * 18 = 200.
    const int shown = h / kRowPitch - 1;
    // The test against rows ends a short list early, and also covers a source that has shrunk
    // since the scroll range was set. Rows count from 0; adding `first` gives the index the table
    // functions expect.
    for (int k = 0, row = ScrollPosition(); k < shown && row < rows; ++k, ++row) {
        const int y = kFirstRowY + k * kRowPitch;
        for (int c = 0; c < columns; ++c)
            if (visible(c)) dc.TextOut(kColumnRight[c], y, DataViewCell(sources, first + uint32_t(row), c));
    }
}

void CDataView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_pScrollBar) m_pScrollBar->setGeometry(width() - kScrollBarWidth, 0, kScrollBarWidth, height());
    update();
}

void CDataView::closeEvent(QCloseEvent* event) {
    // Refusing the event keeps Qt from hiding the window, so whether it goes is left to
    // m_OnClosed.
    event->ignore();
    QPointer<CDataView> self(this);
    // The owner deletes this window: not inside its own event.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self] {
            // The pointer turns null if the window is deleted before this queued call runs, for
            // instance by an earlier queued close.
            if (self && self->m_OnClosed) self->m_OnClosed();
        },
        Qt::QueuedConnection);
}

CDataView* OpenDataView(QWidget* window, const platform::PixelRect& plotArea, DataViewOpening opening) {
    auto* view = new CDataView();
    // These three come before Create, which reaches Sources through the row count.
    view->m_pFftSettings = opening.fft;
    view->m_ReadSeries = std::move(opening.readSeries);
    view->m_OnClosed = std::move(opening.onClosed);
    // The view is a top-level window and is placed in screen coordinates, so the plot area's
    // corner has to be mapped from the plot window.
    const QPoint at = window ? window->mapToGlobal(QPoint(plotArea.left + 20, plotArea.top + 20)) : QPoint(0, 0);
    view->Create(window, at.x(), at.y(), opening.source1, opening.source2, opening.channel, opening.kind);
    if (window) view->show();
    return view;
}
