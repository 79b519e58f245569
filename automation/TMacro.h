#pragma once
// TMacro: the "Macro Command Processor" tool window of the main window. It edits a macro
// script, loads and saves it as a .mac file (CR LF lines), runs it one line per tick of timer
// 411 with the macro language (MacroInterpreter) against the analyzer's command set and request
// items, lets the user open an output file in a viewer and edits the macro options (dialog
// 184), with an optional bar of six quick-run buttons.
//
// The frame owns it while it is open (WindowSlot 18) and removes it with Release: a step of the
// macro may run a command that closes the window (a modal box of the step serves the command
// server), so a close during a step stops and hides it and deletes it when the step is over.
// GUI thread only.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>

#include "automation/MacroInterpreter.h"
#include "platform/core/MainWindow.h"

class AnalyzerCommands;
class UtilityWindowActions;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QWidget;
namespace platform {
class TimerService;
class WidgetPlacement;
}  // namespace platform

class TMacro : public QObject, private MacroHost {
public:
    enum ControlId : int {
        IDC_RUN = 101,
        IDC_STOP = 102,
        IDC_VIEW_OUTPUT = 103,
        IDC_EDITOR = 104,
        IDC_QUICK_RUN = 1201
    };
    enum CommandId : int {
        ID_FILE_NEW = 57888,
        ID_FILE_OPEN = 57889,
        ID_FILE_CLOSE = 57890,
        ID_FILE_SAVE = 57891,
        ID_FILE_SAVE_AS = 57892,
        ID_FILE_EXIT = 57893,
        ID_OPTIONS = 57894,
        ID_HELP_SYNTAX = 57895,
    };
    static constexpr int kMenuId = 183;
    static constexpr int kStepTimer = 411;
    static constexpr unsigned kStepMs = 10;
    static constexpr int kHelpTopic = 640;
    static constexpr int kEditorLimit = 128000;
    static constexpr int kMinWidth = 240;
    static constexpr int kMinHeight = 200;

    TMacro();
    ~TMacro() override;
    TMacro(const TMacro&) = delete;
    TMacro& operator=(const TMacro&) = delete;

    // Makes the window "Macro Command Processor" at `rect` on the analyzer's main window, with its
    // menu, buttons and editor, and runs InitializeWindow. The window runs its macros against
    // `analyzer` and asks `frame` to close it; both outlive it.
    void Create(AnalyzerCommands* analyzer, UtilityWindowActions* frame, const platform::ScreenRect& rect);
    // Deletes `macro`, or, while one of its steps runs, stops it, hides it and deletes it once
    // the step has returned.
    static void Release(TMacro* macro);

    // Loads a macro file (a relative name lies in the macro folder); reports a failure itself
    // and gives false.
    bool LoadFile(const std::string& name);
    // The script from its first line (a running one restarts); the end of the run.
    void OnRun();
    void OnStop();
    void OnTimer(int id);
    // False when the user refuses to close the window (a macro runs, or its file is unsaved).
    bool QueryClose();

    void UpdateControls();
    void Relayout();
    // The editor's lines written with CR LF; false (told) when the file cannot be written.
    bool WriteMacroFile(const std::string& path);
    void OnNew();
    void OnOpen();
    void OnSave();
    void OnSaveAs();
    void OnExit();
    void OnOptions();
    void OnHelp();
    void OnViewOutput();
    // Quick-run button `n`, 1 to 6: its file loaded and run.
    void OnQuickRun(int n);
    // A command of the menu or a button, by id.
    void OnCommand(int id);

    QWidget* Window() const;
    QPlainTextEdit* Editor() const { return m_pEditor; }
    QMenuBar* MenuBar() const { return m_pMenuBar; }
    QWidget* Control(int id) const;
    const MacroInterpreter& Interpreter() const { return m_Interpreter; }
    std::string Title() const;

    uint8_t m_bRunning = 0;   // mirrors the interpreter: set while a macro runs
    uint8_t m_bUntitled = 1;  // the editor holds no named file

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // MacroHost: the script is the editor's text, the analyzer the frame's.
    int MacroLineCount() const override;
    std::string MacroLine(int index) const override;
    uint32_t ExecuteCommand(std::string_view command) override;
    uint16_t FindItem(const std::string& name) const override;
    std::optional<std::string> RequestItem(uint16_t number) override;
    void PostCloseWindow() override;
    void MacroStarted() override;
    void MacroStopping() override;
    void RunningChanged() override;
    void OutputFileClosed(const std::string& path) override;
    void ScrollToTop() override;
    void HighlightLine(int index) override;
    std::string DefaultOutputPath() const override;
    std::string MacroFolder() const override;
    bool OverwriteOutput() const override;

    void InitializeWindow();
    void ReadMacroFile();
    void LayoutControls();
    void LayoutQuickRunButtons();
    void OnSize();
    void Paint();
    bool IsEditorEmpty() const;
    bool IsModified() const;
    void SetModified(bool modified);
    void ClearEditor();
    std::string MacroFileName() const;
    void SetMacroFileName(const std::string& path);
    // The macro folder of the working data paths, which the file dialogs start in and move.
    std::string WorkingMacroFolder() const;
    void SetWorkingMacroFolder(const std::string& folder);
    int ClientTop() const;

    AnalyzerCommands* m_pAnalyzer = nullptr;
    UtilityWindowActions* m_pFrame = nullptr;
    QPointer<QWidget> m_pWindow;
    QMenuBar* m_pMenuBar = nullptr;  // children of the window: Qt deletes them with it
    QPlainTextEdit* m_pEditor = nullptr;
    QPushButton* m_pRun = nullptr;
    QPushButton* m_pStop = nullptr;
    QPushButton* m_pViewOutput = nullptr;
    QPushButton* m_pQuickRun[6] = {};
    std::unique_ptr<platform::TimerService> m_pTimers;
    std::unique_ptr<platform::WidgetPlacement> m_pPlacement;
    MacroInterpreter m_Interpreter;
    int m_LastHighlighted = -1;
    bool m_bInStep = false;
    bool m_bReleaseAfterStep = false;
    bool m_bLayingOut = false;
};
