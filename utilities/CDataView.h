#pragma once
// CDataView: the small tool window "DataView" that lists the values behind a plot, one row a
// sample or bin, in three right-aligned columns under a grey grid, with a vertical scroll bar
// (id 109). A time-series, spectrum or phase view opens and owns it; it reads its two spectral
// sources (the second may be null) through const pointers and owns nothing of them. Every paint reads
// the current sources (DataViewTable). Its close box asks the owning view, after the event, to
// delete it (the view's OnDataViewClosed). GUI thread only.
#include <QWidget>
#include <functional>

#include "platform/core/PixelRect.h"
#include "utilities/DataViewTable.h"

class QScrollBar;
struct FftSettings;

class CDataView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScrollBarId = 109;
    static constexpr int kWidth = 234;
    static constexpr int kHeight = 218;
    static constexpr int kRowPitch = 18;
    static constexpr int kScrollBarWidth = 12;
    static constexpr int kPageRows = 12;
    static constexpr uint32_t kGridColour = 0x808080;
    // The columns' right edges, from the window's left.
    static constexpr int kColumnRight[3] = {98, 198, 298};

    // Kind 2, no sources, drawing enabled; no window until Create.
    CDataView();
    ~CDataView() override;
    CDataView(const CDataView&) = delete;
    CDataView& operator=(const CDataView&) = delete;

    // The window at (x, y) (screen), a tool window of `owner`, with its scroll bar and title;
    // shown by the caller.
    void Create(QWidget* owner, int x, int y, const TSpectralData* source1, const TSpectralData* source2, int channel,
                int kind);
    // Takes new sources (after a rebuild of the processing chain), recomputes the scroll range
    // and the title.
    virtual void SetDataSource(const TSpectralData* source1, const TSpectralData* source2);
    // Lets go of the sources without a repaint: their owner is about to free them.
    void DetachSources() { m_pSource1 = m_pSource2 = nullptr; }
    // Repaints the value area so that it shows the sources' new values.
    virtual void InvalidateValues();
    int GetRowCount() const;
    // A scroll-bar action (platform::ScrollCode 0 to 5: line up, line down, page up, page down,
    // thumb position, thumb track).
    void OnVScroll(int code, int position);
    int ScrollPosition() const;
    QScrollBar* ScrollBar() const { return m_pScrollBar; }
    DataViewSources Sources() const;

    int m_Kind = kDataViewSpectral;
    int m_Channel = 0;
    const TSpectralData* m_pSource1 = nullptr;
    const TSpectralData* m_pSource2 = nullptr;
    bool m_bDrawingEnabled = true;
    // Set by the owning view before Create: the analyzer settings (channel processing names the
    // coherence columns) and, for a time series, its current bindings.
    const FftSettings* m_pFftSettings = nullptr;
    std::function<DataViewSeries()> m_ReadSeries;
    // What the close box runs, after its event: the owning view's OnDataViewClosed.
    std::function<void()> m_OnClosed;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void InitializeWindow();
    void SetScrollRange();

    QScrollBar* m_pScrollBar = nullptr;
};

// What a view needs to open its data view: its sources, kind and channel, the analyzer
// settings, what the close box runs and, for a time series, its bindings.
struct DataViewOpening {
    const TSpectralData* source1 = nullptr;
    const TSpectralData* source2 = nullptr;
    int channel = 0;
    int kind = kDataViewSpectral;
    const FftSettings* fft = nullptr;
    std::function<void()> onClosed;
    std::function<DataViewSeries()> readSeries;
};

// A data view of the view whose window is `window`, 20 pixels right of and below the top-left
// corner of its plot area, shown; a view without a window gets one that is never shown.
CDataView* OpenDataView(QWidget* window, const platform::PixelRect& plotArea, DataViewOpening opening);
