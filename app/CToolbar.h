#pragma once
// CToolbar: the main toolbar, a 36-pixel child window with a one-pixel black border at the top
// of the frame's main window (window id 101). It carries the transport buttons (Run 401, Stop
// 402, Record 403, Play 404, Rewind 405, End 406), the averaging list (407), the file-position
// bar (409, 0 to 1000) with the position and end times of the current wave, and the
// configuration list (408), which loads a configuration of the configuration folder with one
// click. The controls and their places follow the operating mode the bar is arranged for.
//
// Coordinates of controls, texts and boxes are client pixels: inside the border, in Client().
// The bar owns its controls. It reads and writes the frame's records through BarRecords and
// reaches the frame's commands through ToolbarLinks. GUI thread only.
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ConfigurationList.h"
#include "platform/core/PixelRect.h"
#include "platform/ui/CanvasBacking.h"
#include "platform/ui/CanvasFont.h"
#include "platform/ui/PendingRepaint.h"

class BarRecords;
class CToolBtn;
class QComboBox;
class QScrollBar;
class ToolbarLinks;
namespace platform {
class Canvas;
}

class CToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 36;
    enum ControlId : int {
        kRunButton = 401,
        kStopButton = 402,
        kRecordButton = 403,
        kPlayButton = 404,
        kRewindButton = 405,
        kEndButton = 406,
        kAveragingListId = 407,
        kConfigurationListId = 408,
        kPositionBarId = 409,
    };
    static constexpr int kPositionRange = 1000;
    static constexpr size_t kNameChars = 260;
    static constexpr const char* kLoadConfigurationText = "Load Configuration";
    // Arial of cell height 15: the lists' and the bar's texts.
    static const platform::FontSpec kToolbarFont;

    // What a horizontal scroll of the position bar asks for: a step of 10 or 100 either way,
    // the position the thumb was dragged or dropped at, or something that does nothing.
    enum class ScrollCode { LineLeft, LineRight, PageLeft, PageRight, ThumbTrack, ThumbPosition, Other };

    // The bar of `frame`, titled "Toolbar", arranged for Real Time mode; `links` (not owned,
    // null for the frame's own, which it makes) runs the frame's commands. Its controls come with CreateControls.
    explicit CToolbar(BarRecords& frame, QWidget* parent = nullptr, ToolbarLinks* links = nullptr);
    ~CToolbar() override;

    // Makes the six buttons, the two lists and the position bar, arranges them for the layout
    // mode, fills the configuration list and marks the bar created. Called once by the frame.
    virtual void CreateControls();
    bool IsCreated() const { return m_bCreated; }

    // The operating mode the controls are arranged for (1 Real Time, 2 Post Process,
    // 3 Recorder); ArrangeControls shows, hides and places them for it and repaints the bar.
    void SetLayoutMode(int mode);
    int GetLayoutMode() const { return m_LayoutMode; }
    void ArrangeControls();

    // "Load Configuration", then every configuration file of the configuration folder. A
    // current name of "-Undo" (any case) is emptied; the entry of the current name (any case)
    // is selected, else "Load Configuration".
    void FillConfigurationList();
    // Stores the name (cut to 259 characters), refills the list and gives the name the list
    // left to the frame's copy.
    void SetConfigurationName(std::string_view name);
    void ClearConfigurationName();
    const char* GetConfigurationName() const { return m_ConfigurationName; }
    // The list's entries after "Load Configuration", in list order.
    const std::vector<ConfigurationEntry>& ConfigurationEntries() const { return m_ConfigEntries; }

    // Free-run averaging: the 30 block counts with AverageBlocks selected by its nearest count;
    // sound-level-meter averaging: the five speeds with AverageSpeed selected.
    void FillAveragingList();
    // Sets the position bar to the current wave's position (0 to 1000) and repaints the
    // position time, and the end time too when asked. Nothing in Real Time mode.
    void UpdateFilePosition(bool withEndTime);
    // Latches Run, Stop, Record and Play down by the run and playback state.
    void UpdateTransportButtons();

    // ---- what the controls do (the control's signals call these; tests too)
    void OnCommand(int id);
    void OnAveragingChosen(int index);
    // Ignored before CreateControls and for "Load Configuration": stops the analyzer, takes the
    // chosen name and hands the file's path to the frame to load.
    void OnConfigurationChosen(int index);
    // Ignored in Real Time mode. `trackPosition` counts for the thumb codes only.
    void OnHScroll(ScrollCode code, int trackPosition);
    // A left or right button press on the bar outside its controls: both channels' averages
    // and peak holds start again.
    void OnBarMouseDown();
    // A left double click there: the Processing Settings sheet at the page shown last.
    void OnBarDoubleClick();

    // ---- painting and what it shows
    // Paints the client area: the face, "Avg", the two times, the multiple-instance frame.
    void Paint(platform::Canvas& canvas);
    // `FormatSeconds` of the current wave's position and end; "" in Real Time mode.
    std::string PositionTimeText() const;
    std::string EndTimeText() const;
    // Where those times are repainted; empty in Real Time mode.
    platform::PixelRect PositionTimeBox() const;
    platform::PixelRect EndTimeBox() const;

    // ---- the controls (null before CreateControls)
    QWidget* Client() const;
    CToolBtn* Button(int id) const;
    QComboBox* AveragingList() const { return m_pAveragingList; }
    QComboBox* ConfigurationList() const { return m_pConfigurationList; }
    QScrollBar* PositionBar() const { return m_pPositionBar; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class ClientArea;
    struct ModeLayout;

    static const ModeLayout& LayoutFor(int mode);
    void PlaceList(QComboBox* list, int x, int y, int width, int dropHeight);
    void OnPositionBarAction(int action);
    void CopyNameToFrame();
    void Rewind();

    BarRecords& m_Frame;
    std::unique_ptr<ToolbarLinks> m_pFrameLinks;
    ToolbarLinks* m_pLinks;
    ClientArea* m_pClient;  // a child, deleted with the bar; the controls are its children
    int m_LayoutMode;
    bool m_bCreated = false;
    std::vector<CToolBtn*> m_Buttons;  // ids 401 to 406 in order
    QComboBox* m_pAveragingList = nullptr;
    QComboBox* m_pConfigurationList = nullptr;
    QScrollBar* m_pPositionBar = nullptr;
    char m_ConfigurationName[kNameChars] = {};
    std::vector<ConfigurationEntry> m_ConfigEntries;
    platform::PendingRepaint m_Pending;  // of the client area
    platform::CanvasBacking m_Backing;
};
