#pragma once
// TPhaseScope: the "Stereo Phase Scope" view, an MDI child on the plot base. After every
// analysed block it takes the 1024 newest frames of both channels (the open wave at its position
// in Post Process or during a recording's playback, else the capture ring) and draws them at
// once as a stereo image or a Lissajous figure: the old trace is drawn over in the background
// colour and the new one in the line colour, without a repaint. Needs two channels.
//
// The frame creates and deletes the view (m_pPhaseScope) through its toggle command and hands it
// its options; the close box asks the frame to run the toggle command. GUI thread only.
#include <memory>
#include <vector>

#include "plots/TPlotBase.h"
#include "utilities/PhaseScopePoints.h"

class SoundPorts;
class TSampleBlock;
class UtilityWindowActions;
struct FftSettings;
struct PhaseScopeSettings;
struct UtilityWindowContext;

class TPhaseScope : public TPlotBase {
public:
    enum MenuId : int { IDM_OPTIONS = 1500, IDM_HELP = 1501, IDM_COPY_BITMAP = 1502 };
    static constexpr int kHelpTopic = 947;

    TPhaseScope(const UtilityWindowContext& context, PhaseScopeSettings& settings);
    ~TPhaseScope() override;

    // The point buffers for the plot's width and the analyzer's FFT size, and new sample blocks;
    // a failed allocation leaves the capacity 0 (nothing drawn) or no blocks.
    void AllocateBuffers();
    // The 1024 newest frames into the blocks; false when there are none to take.
    bool ReadNewData();
    void ComputePoints();
    void DrawGrid(platform::Canvas& dc, const platform::PixelRect& update);
    void DrawPoints(platform::Canvas& dc, const std::vector<PhaseScopePoint>& points, uint32_t count, uint32_t colour,
                    const platform::PixelRect& update);
    virtual void FillBackground(platform::Canvas& dc);
    // The per-block update: new data drawn at once over the old trace.
    void UpdateDisplay();
    void OnCopyAsBitmap();
    void OnOptions();
    void OnHelp();

    void PaintControlStrip(platform::Canvas& dc, int flag, const platform::PixelRect& update) override;
    void OnCreatePlot() override;
    void PaintPlot(platform::Canvas& dc, int flag, const platform::PixelRect& update) override;
    void RefreshPlot() override;
    void OnSize(int type, int cx, int cy) override;
    void OnRButtonDown(unsigned flags, int x, int y) override;
    void OnLButtonDown(unsigned flags, int x, int y) override;
    void OnLButtonUp(unsigned flags, int x, int y) override;
    void OnClose() override;

    uint32_t Capacity() const { return m_Capacity; }
    uint32_t PointCount() const { return m_PointCount; }
    const std::vector<PhaseScopePoint>& Points() const { return m_Points; }
    TSampleBlock* LeftBlock() const { return m_pLeft.get(); }
    TSampleBlock* RightBlock() const { return m_pRight.get(); }

private:
    bool Stereo() const;

    UtilityWindowActions& m_Actions;
    const SoundPorts& m_Ports;
    const FftSettings& m_Fft;
    PhaseScopeSettings& m_Settings;
    std::unique_ptr<TSampleBlock> m_pLeft;
    std::unique_ptr<TSampleBlock> m_pRight;
    uint32_t m_Capacity = 0;
    uint32_t m_PointCount = 0;
    std::vector<PhaseScopePoint> m_Points;          // the current trace
    std::vector<PhaseScopePoint> m_PreviousPoints;  // the trace on screen before it
    std::vector<float> m_RingLeft, m_RingRight;
};
