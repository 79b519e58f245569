/*
 * Puts a script editor in a tool window and lets the interpreter run the editor's own text. The
 * interpreter reads lines and reports its state through the host methods here, which pass commands
 * and item requests on to the analyzer. OnRun starts the interpreter and a timer, and OnTimer
 * executes one step per tick and arms the timer again while the run lasts. The script's file name
 * and the options are kept by the analyzer, so they are read back from it whenever they are
 * needed. Create has to come first, and Release takes the place of a plain delete.
 */
#include "automation/TMacro.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>
#include <cstdio>

#include "app/DataPaths.h"
#include "app/MainMenu.h"
#include "automation/AnalyzerCommands.h"
#include "automation/CMacroOptionsDialog.h"
#include "automation/DdeCommandTable.h"
#include "automation/DdeItemNames.h"
#include "automation/MacroOptions.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/FileSystem.h"
#include "platform/core/FixedText.h"
#include "platform/core/HelpService.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasFont.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/MenuSpec.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/ProgramLauncher.h"
#include "platform/ui/SystemColours.h"
#include "platform/ui/TimerService.h"
#include "platform/ui/WidgetPlacement.h"
#include "utilities/UtilityWindowActions.h"
#include "wavedata/SharedUtilities.h"

namespace {

const platform::FontSpec kControlFont{"Arial", 15, 0};

// Rows with the same popup text end up in one popup, in table order. An id of 0 makes a separator.
constexpr platform::MenuItemSpec kMacroMenu[] = {
    {"&File", nullptr, TMacro::ID_FILE_NEW, "&New"},
    {"&File", nullptr, TMacro::ID_FILE_OPEN, "&Open..."},
    {"&File", nullptr, TMacro::ID_FILE_CLOSE, "&Close"},
    {"&File", nullptr, TMacro::ID_FILE_SAVE, "&Save..."},
    {"&File", nullptr, TMacro::ID_FILE_SAVE_AS, "Save &As..."},
    {"&File", nullptr, 0, ""},
    {"&File", nullptr, TMacro::ID_FILE_EXIT, "E&xit"},
    {"&Options", nullptr, TMacro::ID_OPTIONS, "&Options..."},
    {"&Help", nullptr, TMacro::ID_HELP_SYNTAX, "&Macro Command Syntax"},
};

void Warn(const std::string& text) {
    platform::ShowMessageBox(text, platform::kProductTitle, platform::MessageBoxIcon::Warning);
}

// Shared by the open and save dialogs; OnSaveAs adds the overwrite question itself.
platform::FileDialogRequest MacroFileRequest(const std::string& title, const std::string& folder) {
    platform::FileDialogRequest request;
    request.title = title;
    request.filter = "Macro Command Files (*.mac)";
    request.initialName = "*.mac";
    request.defaultExtension = "mac";
    request.initialFolder = folder;
    return request;
}

}  // namespace

TMacro::TMacro() : m_Interpreter(*this) {}

// The timers and the placement helper, which was built on the window, go before the window does.
// If the parent has already deleted the window, the QPointer is null and the delete does nothing.
TMacro::~TMacro() {
    m_pTimers.reset();
    m_pPlacement.reset();
    delete m_pWindow.data();
}

void TMacro::Release(TMacro* macro) {
    if (!macro) return;
    // Outside a step no frame of OnTimer is using the object, so it can go at once.
    if (!macro->m_bInStep) {
        delete macro;
        return;
    }
    // The step below still uses the window: it ends first, and the window goes after it.
    if (macro->m_Interpreter.IsRunning()) macro->OnStop();
    if (macro->m_pWindow) macro->m_pWindow->hide();
    // OnTimer reads this flag as soon as ExecuteStep returns and then schedules the deletion.
    macro->m_bReleaseAfterStep = true;
}

void TMacro::Create(AnalyzerCommands* analyzer, UtilityWindowActions* frame, const platform::ScreenRect& rect) {
    m_pAnalyzer = analyzer;
    m_pFrame = frame;
    m_pWindow = new QWidget(analyzer ? analyzer->MainWindow() : nullptr,
                            Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowCloseButtonHint);
    m_pWindow->setObjectName(QStringLiteral("Macro Command Processor"));
    m_pWindow->setWindowTitle(QStringLiteral("Macro Command Processor"));
    m_pWindow->installEventFilter(this);
    m_pPlacement = std::make_unique<platform::WidgetPlacement>(m_pWindow, this);
    m_pTimers = platform::MakeTimerService([this](int id) { OnTimer(id); });

    m_pMenuBar = new QMenuBar(m_pWindow);
    // The bar has to stay inside the window, since ClientTop takes its height as the upper edge of
    // the whole layout.
    m_pMenuBar->setNativeMenuBar(false);
    std::vector<std::pair<std::string, QMenu*>> popups;
    for (const platform::MenuItemSpec& item : kMacroMenu) {
        // Looks the popup up by its text and adds it at its first row. The first "&File" row
        // creates the menu and the next six reuse it, so the table gives three popups.
        auto found = std::find_if(popups.begin(), popups.end(), [&](auto& p) { return p.first == item.popup; });
        QMenu* menu = found != popups.end() ? found->second : m_pMenuBar->addMenu(QString::fromUtf8(item.popup));
        if (found == popups.end()) popups.emplace_back(item.popup, menu);
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        action->setData(item.id);
        // The id is copied for the lambda, which outlives this loop pass.
        const int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }

    auto button = [this](const char* text, int id) {
        auto* b = new QPushButton(QString::fromUtf8(text), m_pWindow);
        platform::SetControlId(b, id);
        b->setAutoDefault(false);
        // A click on a button leaves the keyboard focus in the editor.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        return b;
    };
    m_pRun = button("Run", IDC_RUN);
    m_pStop = button("Stop", IDC_STOP);
    m_pViewOutput = button("View Output", IDC_VIEW_OUTPUT);
    // The ids run on from IDC_QUICK_RUN, which is how OnCommand gets back from an id to the
    // button's number.
    for (int i = 0; i < kMacroButtons; ++i) m_pQuickRun[i] = button("", IDC_QUICK_RUN + i);
    m_pEditor = new QPlainTextEdit(m_pWindow);
    platform::SetControlId(m_pEditor, IDC_EDITOR);
    // One block is one script line: no wrapping, a horizontal scroll bar instead.
    m_pEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(m_pEditor, &QPlainTextEdit::textChanged, this, [this] {
        // Typing or pasting past the limit is cut back to it.
        if (m_pEditor->document()->characterCount() - 1 > kEditorLimit) {
            QTextCursor cursor(m_pEditor->document());
            cursor.setPosition(kEditorLimit);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        UpdateControls();
    });

    // Placing comes after all the controls exist, because a resize leads through the event filter
    // to OnSize, which sets the geometry of each of them.
    platform::PlaceWindow(*m_pWindow, rect);
    InitializeWindow();
    m_pWindow->show();
}

void TMacro::InitializeWindow() {
    const QFont font = platform::ResolveFont(kControlFont);
    for (QWidget* control : {static_cast<QWidget*>(m_pRun), static_cast<QWidget*>(m_pStop),
                             static_cast<QWidget*>(m_pViewOutput), static_cast<QWidget*>(m_pEditor)})
        control->setFont(font);
    for (QPushButton* b : m_pQuickRun) b->setFont(font);
    // A remembered file is opened again. If it can't be read, LoadFile tells the user and
    // m_bUntitled keeps its initial 1.
    if (m_pAnalyzer && m_pAnalyzer->GetMacroOptions().MacroFilename[0] != '\0') {
        LoadFile(MacroFileName());
    } else {
        m_bUntitled = 1;
        SetMacroFileName("");
    }
    UpdateControls();
    LayoutControls();
    LayoutQuickRunButtons();
    if (m_pWindow) m_pWindow->update();
}

QWidget* TMacro::Window() const { return m_pWindow.data(); }

QWidget* TMacro::Control(int id) const { return m_pWindow ? platform::FindControl(m_pWindow, id) : nullptr; }

std::string TMacro::MacroFileName() const {
    return m_pAnalyzer ? std::string(FixedText(m_pAnalyzer->GetMacroOptions().MacroFilename)) : "";
}

// The options are replaced as a whole, so they are fetched, changed in this one field and handed
// back; the other fields keep their values.
void TMacro::SetMacroFileName(const std::string& path) {
    if (!m_pAnalyzer) return;
    MacroOptions options = m_pAnalyzer->GetMacroOptions();
    SetFixedText(options.MacroFilename, path);
    m_pAnalyzer->SetMacroOptions(options);
}

// This folder only serves the file dialogs. Relative macro names are resolved against MacroFolder,
// which comes from the other set of data paths.
std::string TMacro::WorkingMacroFolder() const {
    return m_pAnalyzer ? GetFolder(m_pAnalyzer->GetWorkingDataPaths(), kMacroFolder) : "";
}

void TMacro::SetWorkingMacroFolder(const std::string& folder) {
    if (!m_pAnalyzer) return;
    DataPaths paths = m_pAnalyzer->GetWorkingDataPaths();
    SetFolder(paths, kMacroFolder, folder);
    m_pAnalyzer->SetWorkingDataPaths(paths);
}

std::string TMacro::Title() const {
    return m_bUntitled ? "Macro Processor - [Untitled]" : "Macro - [" + MacroFileName() + "]";
}

// The height of the menu bar. Layout and painting add it to their vertical positions, and it is 0
// before the bar exists.
int TMacro::ClientTop() const { return m_pMenuBar ? m_pMenuBar->sizeHint().height() : 0; }

bool TMacro::IsEditorEmpty() const {
    if (!m_pEditor) return true;
    const QTextDocument* document = m_pEditor->document();
    // A document always has at least one block, so empty means a single block without text. Two
    // blank lines already count as a script.
    return document->blockCount() <= 1 && document->firstBlock().text().isEmpty();
}

bool TMacro::IsModified() const { return m_pEditor && m_pEditor->document()->isModified(); }

void TMacro::SetModified(bool modified) {
    if (m_pEditor) m_pEditor->document()->setModified(modified);
}

void TMacro::ClearEditor() {
    if (m_pEditor) m_pEditor->clear();
}

// ---- loading and saving

bool TMacro::LoadFile(const std::string& name) {
    if (name.empty()) {
        Warn("Please specify a valid macro filename");
        return false;
    }
    const std::string path = ResolveDataFileName(name, MacroFolder());
    std::string text;
    bool notAFile = false;
    // This first read only tests the file. A failure returns before anything has changed, so the
    // present script, its name and its modified state stay as they were.
    if (!platform::ReadRegularFile(path, text, &notAFile)) {
        Warn("Failure opening macro file: " + path);
        return false;
    }
    // ReadMacroFile takes its path from the options, so the name has to be set before it is
    // called.
    SetMacroFileName(path);
    ReadMacroFile();
    m_bUntitled = 0;
    Relayout();
    UpdateControls();
    return true;
}

void TMacro::ReadMacroFile() {
    // The interpreter's state belongs to the old script and is dropped before the text changes.
    m_Interpreter.ResetState();
    ClearEditor();
    std::string text;
    if (!platform::ReadRegularFile(MacroFileName(), text)) return;
    if (m_pEditor) {
        const std::string script = MacroFileScript(text);
        m_pEditor->setPlainText(QString::fromLatin1(script.data(), qsizetype(script.size())));
        SetModified(false);
    }
    // Labels are scanned last, when the new lines are in the editor where the interpreter reads
    // them.
    m_Interpreter.ScanLabels();
}

bool TMacro::WriteMacroFile(const std::string& path) {
    if (m_Interpreter.IsRunning()) OnStop();
    SetMacroFileName(path);
    std::string content;
    // Each line is cut to kMacroLineChars and ended with CR LF, the last one too: the two lines
    // "a" and "b" become "a", CR LF, "b", CR LF.
    for (int i = 0; i < MacroLineCount(); ++i) content += MacroLine(i).substr(0, kMacroLineChars) + "\r\n";
    const bool written = platform::ReplaceFileSafely(path, [&](const std::string& file) {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (!out) return false;
        const bool ok = std::fwrite(content.data(), 1, content.size(), out) == content.size();
        // fclose stands first so that the file is closed even after a short write. Its result
        // counts as well, because buffered data may only reach the disk there.
        return std::fclose(out) == 0 && ok;
    });
    if (!written) {
        platform::ShowMessageBox("Failure writing to file!", platform::kProductTitle, platform::MessageBoxIcon::Error);
        return false;
    }
    // The modified mark goes only after a successful write; after a failure QueryClose still asks
    // about the changes.
    SetModified(false);
    m_bUntitled = 0;
    UpdateControls();
    return true;
}

void TMacro::OnNew() {
    // Stopping first spares the user QueryClose's question about a running macro, leaving only the
    // one about unsaved changes.
    if (m_Interpreter.IsRunning()) OnStop();
    if (!QueryClose()) return;
    m_bUntitled = 1;
    SetMacroFileName("");
    ClearEditor();
    SetModified(false);
    UpdateControls();
}

void TMacro::OnOpen() {
    if (m_Interpreter.IsRunning()) OnStop();
    const std::string folder = WorkingMacroFolder();
    const std::string path = platform::AskOpenFileName(MacroFileRequest("Open Macro Command File", folder));
    if (!path.empty()) {
        // The chosen folder is kept even if the user then refuses to give up the current script.
        SetWorkingMacroFolder(ExtractFolder(path));
        // Asked only after a file has been chosen, so cancelling the file dialog leaves the script
        // untouched.
        if (!QueryClose()) return;
        SetMacroFileName(path);
        LoadFile(path);
    }
    UpdateControls();
}

void TMacro::OnSave() {
    if (m_Interpreter.IsRunning()) OnStop();
    // An untitled script has no path to write to, so it goes through the dialog.
    if (m_bUntitled)
        OnSaveAs();
    else
        WriteMacroFile(MacroFileName());
}

void TMacro::OnSaveAs() {
    if (m_Interpreter.IsRunning()) OnStop();
    const std::string folder = WorkingMacroFolder();
    platform::FileDialogRequest request = MacroFileRequest("Save Macro File", folder);
    request.promptOverwrite = true;
    const std::string path = platform::AskSaveFileName(request);
    if (path.empty()) return;
    SetWorkingMacroFolder(ExtractFolder(path));
    WriteMacroFile(path);
}

void TMacro::OnExit() {
    if (QueryClose() && m_pAnalyzer) m_pAnalyzer->OnCommand(kCmdMacroProcessor);
}

bool TMacro::QueryClose() {
    // There are up to two questions, the running macro first and the unsaved text second. Refusing
    // the first or cancelling the second gives false.
    if (m_bRunning) {
        if (platform::ShowMessageBox("A Macro is currently running.  Are you sure you want to close it?",
                                     platform::kProductTitle, platform::MessageBoxIcon::Warning,
                                     platform::MessageBoxButtons::YesNo) != platform::MessageBoxAnswer::Yes)
            return false;
        OnStop();
    }
    if (IsModified()) {
        const std::string name = m_bUntitled ? "[Untitled]" : MacroFileName();
        const platform::MessageBoxAnswer answer = platform::ShowMessageBox(
            "Macro file \"" + name + "\" has changed. Save file before closing?", platform::kProductTitle,
            platform::MessageBoxIcon::Warning, platform::MessageBoxButtons::YesNoCancel);
        if (answer == platform::MessageBoxAnswer::Cancel) return false;
        if (answer == platform::MessageBoxAnswer::Yes) {
            if (m_bUntitled)
                OnSaveAs();
            else
                OnSave();
        } else {
            // Answering No discards the text and the modified mark. A second QueryClose, such as
            // the one in the frame's toggle after OnExit has already asked, then finds nothing
            // unsaved and stays silent.
            ClearEditor();
            m_bUntitled = 1;
            SetMacroFileName("");
            SetModified(false);
        }
    }
    UpdateControls();
    return true;
}

// ---- running

void TMacro::OnRun() {
    m_Interpreter.Start();
    // If Start leaves the interpreter idle, the first tick kills the timer and does nothing more.
    if (m_pTimers) m_pTimers->SetTimer(kStepTimer, kStepMs);
}

void TMacro::OnStop() { m_Interpreter.Stop(); }

void TMacro::OnTimer(int id) {
    if (id != kStepTimer || !m_pTimers) return;
    // The timer is off during the step and armed again after it. A step that opens a modal box
    // therefore can't be entered a second time by a tick, and the next step begins kStepMs after
    // the last one ended, however long that took.
    m_pTimers->KillTimer(kStepTimer);
    if (!m_Interpreter.IsRunning()) return;
    // Release looks at this flag to learn that the object is still in use further up the stack.
    m_bInStep = true;
    m_Interpreter.ExecuteStep();
    m_bInStep = false;
    if (m_bReleaseAfterStep) {
        // Deletion waits for the event loop because this call comes from m_pTimers, which the
        // destructor would destroy under its own callback. Returning here also leaves the timer
        // off.
        deleteLater();
        return;
    }
    // The step itself may have ended the run, so the state is asked again.
    if (m_Interpreter.IsRunning()) m_pTimers->SetTimer(kStepTimer, kStepMs);
}

void TMacro::OnQuickRun(int n) {
    if (n < 1 || n > kMacroButtons || !m_pAnalyzer) return;
    // The stop comes before QueryClose, which then has no running macro to ask about.
    OnStop();
    if (!QueryClose()) return;
    // Buttons count from 1 and the array from 0, so button 1 uses entry 0. A button with no file
    // name gets LoadFile's warning and nothing runs.
    if (!LoadFile(m_pAnalyzer->GetMacroOptions().BtnFilename[n - 1])) return;
    OnRun();
}

// ---- the host: the editor's script and the frame's command set

int TMacro::MacroLineCount() const { return m_pEditor ? m_pEditor->document()->blockCount() : 0; }

std::string TMacro::MacroLine(int index) const {
    if (!m_pEditor) return "";
    // An index outside the script finds an invalid block, whose text is empty.
    return m_pEditor->document()->findBlockByNumber(index).text().toStdString();
}

uint32_t TMacro::ExecuteCommand(std::string_view command) {
    return m_pAnalyzer ? m_pAnalyzer->OnDdeExecute(command) : 0;
}

uint16_t TMacro::FindItem(const std::string& name) const { return m_pAnalyzer ? m_pAnalyzer->FindDdeItem(name) : 0; }

std::optional<std::string> TMacro::RequestItem(uint16_t number) {
    // Without an analyzer there is no value at all, which differs from an item whose text is
    // empty.
    if (!m_pAnalyzer) return std::nullopt;
    return m_pAnalyzer->OnDdeRequest(number);
}

void TMacro::PostCloseWindow() {
    if (!m_pAnalyzer) return;
    AnalyzerCommands* analyzer = m_pAnalyzer;
    if (platform::FrameWindow* window = analyzer->MainWindow())
        window->Post([analyzer] { analyzer->OnCommand(kCmdMacroProcessor); });
}

void TMacro::MacroStarted() {
    m_bRunning = 1;
    // The interpreter addresses lines by number, so the user must not insert or remove any during
    // a run.
    if (m_pEditor) m_pEditor->setReadOnly(true);
    m_LastHighlighted = -1;
    UpdateControls();
}

void TMacro::MacroStopping() {
    if (m_pTimers) m_pTimers->KillTimer(kStepTimer);
    m_bRunning = 0;
    if (m_pEditor) {
        m_pEditor->setReadOnly(false);
        m_LastHighlighted = -1;
        HighlightLine(0);
        QTextCursor cursor = m_pEditor->textCursor();
        // HighlightLine selects the whole line, and the next key typed would replace it. Only the
        // caret stays.
        cursor.clearSelection();
        m_pEditor->setTextCursor(cursor);
    }
    UpdateControls();
}

void TMacro::RunningChanged() {
    // The flag is brought up to date before the advise goes out, so whoever reacts to it finds the
    // new state.
    m_bRunning = m_Interpreter.IsRunning() ? 1 : 0;
    if (m_pAnalyzer) m_pAnalyzer->PostDdeAdvise(kDdeItemMacroStatus);
}

void TMacro::OutputFileClosed(const std::string& path) {
    if (m_pAnalyzer) m_pAnalyzer->NoteMacroOutputClosed(path);
}

void TMacro::ScrollToTop() {
    if (m_pEditor) m_pEditor->verticalScrollBar()->setValue(0);
}

void TMacro::HighlightLine(int index) {
    if (!m_pEditor || index == m_LastHighlighted) return;
    // The index is stored before the block is checked: one past the last line is remembered but
    // moves nothing.
    m_LastHighlighted = index;
    const QTextBlock block = m_pEditor->document()->findBlockByNumber(index);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    m_pEditor->setTextCursor(cursor);
    // The line stands a quarter of the visible lines below the top.
    const int visible = std::max(m_pEditor->viewport()->height() / 20, 4);
    // With wrapping off the scroll bar counts lines, so a line number serves directly as its
    // value.
    m_pEditor->verticalScrollBar()->setValue(std::max(0, index - visible / 4));
}

std::string TMacro::DefaultOutputPath() const {
    return m_pAnalyzer ? std::string(FixedText(m_pAnalyzer->GetMacroOptions().OutputFilename)) : "";
}

std::string TMacro::MacroFolder() const {
    return m_pAnalyzer ? GetFolder(m_pAnalyzer->GetDataPaths(), kMacroFolder) : "";
}

// Only the value 1 means overwrite; any other value, or no analyzer, gives false.
bool TMacro::OverwriteOutput() const { return m_pAnalyzer && m_pAnalyzer->GetMacroOptions().OverwriteFlag == 1; }

// ---- the window

void TMacro::UpdateControls() {
    // The window pointer is null before Create and again once Qt has deleted the window. The
    // control pointers are valid only while it is set, so this test covers them all.
    if (!m_pWindow) return;
    const bool running = m_bRunning != 0;
    const bool empty = IsEditorEmpty();
    m_pRun->setEnabled(!running && !empty);
    m_pViewOutput->setEnabled(!running);
    m_pStop->setEnabled(running && !empty);
    m_pWindow->setWindowTitle(QString::fromStdString(Title()));
    // The labels are read afresh on each call, which is how a change in the options dialog reaches
    // the buttons.
    if (m_pAnalyzer)
        for (int i = 0; i < kMacroButtons; ++i)
            m_pQuickRun[i]->setText(QString::fromLatin1(m_pAnalyzer->GetMacroOptions().BtnLabel[i]));
}

void TMacro::Relayout() {
    UpdateControls();
    LayoutControls();
    LayoutQuickRunButtons();
    if (m_pWindow) m_pWindow->update();
}

void TMacro::LayoutControls() {
    if (!m_pWindow) return;
    const int top = ClientTop();
    m_pMenuBar->setGeometry(0, 0, m_pWindow->width(), top);
    m_pRun->setGeometry(2, top + 3, 60, 20);
    m_pStop->setGeometry(66, top + 3, 60, 20);
    m_pViewOutput->setGeometry(130, top + 3, 120, 20);
}

void TMacro::LayoutQuickRunButtons() {
    if (!m_pWindow) return;
    const int top = ClientTop();
    const int width = m_pWindow->width();
    const int height = m_pWindow->height() - top;
    const bool bar = m_pAnalyzer && m_pAnalyzer->GetMacroOptions().ShowUserBtnToolbar;
    for (int i = 0; i < kMacroButtons; ++i) {
        // Buttons are 60 wide and 64 apart: i = 0 starts at 2, i = 1 at 66, i = 2 at 130. They are
        // placed even while the bar is hidden.
        m_pQuickRun[i]->setGeometry(2 + 64 * i, top + 28, 60, 20);
        m_pQuickRun[i]->setVisible(bar);
    }
    // The bar's row costs the editor 24 pixels at the top. In a window 300 high with a menu of 20,
    // the editor runs from 72 to 300 with the bar, and from 48 to 298 without it.
    if (bar)
        m_pEditor->setGeometry(2, top + 52, width - 2, height - 52);
    else
        m_pEditor->setGeometry(2, top + 28, width - 2, height - 30);
}

void TMacro::OnSize() {
    if (!m_pWindow || m_bLayingOut) return;
    // The resize below can send another Resize event before it returns. The flag makes that inner
    // call leave at once, and the layout is then done once, with the final size.
    m_bLayingOut = true;
    const int clientHeight = m_pWindow->height() - ClientTop();
    if (m_pWindow->width() < kMinWidth || clientHeight < kMinHeight)
        m_pWindow->resize(std::max(m_pWindow->width(), kMinWidth),
                          clientHeight < kMinHeight ? kMinHeight : m_pWindow->height());
    m_bLayingOut = false;
    LayoutControls();
    LayoutQuickRunButtons();
    m_pWindow->update();
}

void TMacro::Paint() {
    platform::Canvas canvas(*m_pWindow, true);
    const int top = ClientTop();
    canvas.FillRect({0, top, m_pWindow->width(), m_pWindow->height() - top},
                    platform::SystemColour(platform::SystemColourRole::ButtonFace));
    canvas.SetPen({platform::SystemColour(platform::SystemColourRole::ButtonShadow), 1});
    canvas.MoveTo(0, top);
    canvas.LineTo(m_pWindow->width(), top);
    // The second line runs between the Run row, which ends at top + 23, and whatever starts at top
    // + 28.
    canvas.MoveTo(0, top + 25);
    canvas.LineTo(m_pWindow->width(), top + 25);
}

bool TMacro::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_pWindow) return false;
    switch (event->type()) {
    // Returning true keeps the window's own painting from following. The child controls get their
    // own paint events and are not affected.
    case QEvent::Paint: Paint(); return true;
    // False lets Qt go on handling the resize after the layout is done.
    case QEvent::Resize: OnSize(); return false;
    case QEvent::Close:
        // The frame closes the window through its toggle command, which stores the placement.
        event->ignore();
        // After a refusal no notice is sent and the window stays open. Otherwise the frame is only
        // notified here, so this object still exists when the filter returns.
        if (QueryClose() && m_pFrame) m_pFrame->PostUtilityCloseNotice(this);
        return true;
    default: return false;
    }
}

void TMacro::OnOptions() {
    if (!m_pAnalyzer) return;
    // The dialog gets the current options and folder, and nothing is stored unless it is accepted.
    CMacroOptionsDialog dialog(m_pAnalyzer->GetMacroOptions(), WorkingMacroFolder(), m_pWindow);
    if (dialog.DoModal() != QDialog::Accepted) return;
    m_pAnalyzer->SetMacroOptions(dialog.Options());
    SetWorkingMacroFolder(dialog.BrowsedFolder());
    // Shows the new button labels and gives the editor the room that the bar now takes or frees.
    Relayout();
}

void TMacro::OnHelp() { platform::ShowHelpTopic(kHelpTopic); }

void TMacro::OnViewOutput() {
    if (m_bRunning || !m_pAnalyzer) return;
    platform::FileDialogRequest request;
    request.title = "Open Macro output File";
    request.filter = "Text Files (*.txt)";
    request.initialName = "*.txt";
    request.defaultExtension = "txt";
    request.initialFolder = WorkingMacroFolder();
    const std::string path = platform::AskOpenFileName(request);
    if (path.empty()) return;
    // The output dialog shares its folder with the macro dialogs, so choosing a file here moves
    // their starting folder too.
    SetWorkingMacroFolder(ExtractFolder(path));
    const std::string viewer(FixedText(m_pAnalyzer->GetMacroOptions().OutputViewerProgram));
    // The stored default names no program of this system: the desktop's viewer for text.
    if (viewer.empty() || EqualIgnoringAsciiCase(viewer, "notepad.exe"))
        platform::OpenWithDesktop(path);
    else
        platform::StartProgram(viewer, {path});
}

void TMacro::OnCommand(int id) {
    switch (id) {
    case ID_FILE_NEW:
    // Closing the file and starting a new one are the same act: both leave an empty untitled
    // script in the open window.
    case ID_FILE_CLOSE: OnNew(); break;
    case ID_FILE_OPEN: OnOpen(); break;
    case ID_FILE_SAVE: OnSave(); break;
    case ID_FILE_SAVE_AS: OnSaveAs(); break;
    case ID_FILE_EXIT: OnExit(); break;
    case ID_OPTIONS: OnOptions(); break;
    case ID_HELP_SYNTAX: OnHelp(); break;
    case IDC_RUN: OnRun(); break;
    case IDC_STOP: OnStop(); break;
    case IDC_VIEW_OUTPUT: OnViewOutput(); break;
    default:
        // Turns the id back into a button number: 1201 gives 1 and 1206 gives 6. Ids outside the
        // range are ignored.
        if (id >= IDC_QUICK_RUN && id < IDC_QUICK_RUN + kMacroButtons) OnQuickRun(id - IDC_QUICK_RUN + 1);
        break;
    }
}
