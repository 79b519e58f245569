#pragma once
// TDelayFinder: the "Delay Finder" tool window. After every analysed block it measures the delay
// between the left and the right input (TDelayCorrelation) and shows it large, in milliseconds,
// feet or metres; "Apply to Processing Delay -->" copies it into the analyzer's processing delay,
// which the edit beside it shows and edits. Needs two channels.
//
// The frame creates and deletes the window (m_pDelayFinder) through its toggle command and hands it
// its options and the analyzer settings, whose processing delay the window sets; the close box
// asks the frame to run the toggle command, which records the placement. The source is the open
// wave at its position in Post Process or while a recording plays back, else the capture ring
// (read through TSoundInput::Read). GUI thread only.
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/core/WindowGeometry.h"
#include "utilities/DelayFinderMeasurement.h"

class QLineEdit;
class QPushButton;
class SoundPorts;
class UtilityWindowActions;
struct DelayFinderSettings;
struct FftSettings;
struct ScalingSettings;
struct UtilityWindowContext;
namespace platform {
class WidgetPlacement;
}

class TDelayFinder : public QWidget {
    Q_OBJECT
public:
    enum ControlId : int { IDC_APPLY = 101, IDC_OPTIONS = 102, IDC_DELAY_EDIT = 103 };
    static constexpr int kMinClientWidth = 342;
    static constexpr int kMinClientHeight = 100;
    static constexpr const char* kTooLongForLive = "Maximum delay too long for live input";

    // `analyzer` is the frame's FftSettings (the context's, writable): Apply sets its delay.
    TDelayFinder(const UtilityWindowContext& context, DelayFinderSettings& settings, FftSettings& analyzer);
    ~TDelayFinder() override;
    TDelayFinder(const TDelayFinder&) = delete;
    TDelayFinder& operator=(const TDelayFinder&) = delete;

    // Places the window, makes its controls, runs InitializeWindow and Setup; shown unless hidden.
    void Create(const platform::ScreenRect& rect, bool hidden);
    void InitializeWindow();
    // Rebuilds the measurement for the current settings; in mono it says so and asks the frame
    // to close the window. False when nothing can be measured.
    bool Setup();
    // Measures the newest block pair and repaints the value.
    void Update();
    float GetDelayInUnits() const;
    float DelayMs() const { return m_DelayMs; }
    // Apply: the measured delay becomes the processing delay (channel by its sign).
    void OnApplyToProcessingDelay();
    void OnProcessingDelayChanged();
    void OnOptions();
    // The text the window shows: the delay in its units, or why live input cannot be measured.
    std::string DisplayText() const;

    const TDelayCorrelation& Correlation() const { return m_Correlation; }
    QLineEdit* DelayEdit() const { return m_pDelayEdit; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool ReadsWave() const;
    bool ReadBlockPair();
    void ShowProcessingDelay();
    void LayoutControls();

    UtilityWindowActions& m_Actions;
    const SoundPorts& m_Ports;
    FftSettings& m_Fft;
    const ScalingSettings& m_LeftScaling;
    DelayFinderSettings& m_Settings;
    TDelayCorrelation m_Correlation;
    float m_DelayMs = 0.0f;
    // Set while the live source is read and the block pair needs more frames than its ring holds.
    bool m_bTooLongForLive = false;
    std::vector<float> m_RingLeft, m_RingRight;
    QPushButton* m_pApply = nullptr;  // children: Qt deletes them with the window
    QPushButton* m_pOptions = nullptr;
    QLineEdit* m_pDelayEdit = nullptr;
    std::unique_ptr<platform::WidgetPlacement> m_pPlacement;
};
