#pragma once
// CDataView: the small window that lists the values behind a plot, one row a sample or bin.
// A time-series, spectrum or phase view opens and owns it; it holds raw pointers to its two
// spectral sources (the second may be null) and owns nothing of them. GUI thread only.
class TSpectralData;

class CDataView {
public:
    CDataView() = default;
    virtual ~CDataView() = default;
    CDataView(const CDataView&) = delete;
    CDataView& operator=(const CDataView&) = delete;

    // Takes new sources (after a rebuild of the processing chain), recomputes the scroll range
    // and the title.
    virtual void SetDataSource(TSpectralData* source1, TSpectralData* source2)
    {
        m_pSource1 = source1;
        m_pSource2 = source2;
    }

    // Will repaint the value area (from x 101 and y 19 to the right and bottom) so that it
    // shows the sources' new values.
    virtual void InvalidateValues() {}

    TSpectralData* m_pSource1 = nullptr;
    TSpectralData* m_pSource2 = nullptr;
};
