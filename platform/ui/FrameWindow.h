#pragma once
// The program's main window: a QMainWindow with the menu bar, the three bar places and an MDI
// area. It does no layout of its own: the frame is told of each resize and places the bars and
// the MDI area itself. Menu commands and accelerators go to the frame by id, and so do key
// releases, dropped files and the close request. It is the program's main window service
// (placement, minimised state, MDI client size) from construction until Destroy.
//
// The bar places start as plain empty windows with their ids and heights; SetBarWidget puts the
// real bar (a QWidget) into a place, and the window owns it from then on. GUI thread only.
#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/MainWindow.h"
#include "platform/ui/FrameWindowHandler.h"
#include "platform/ui/KeyPressMemory.h"
#include "platform/ui/MenuSpec.h"
#include "platform/ui/WidgetPlacement.h"

class QAction;
class QMdiArea;
class QMenu;
class QShortcut;

namespace platform {

class FrameWindow : public QMainWindow, public MainWindowService {
    Q_OBJECT
public:
    explicit FrameWindow(FrameWindowHandler* handler);
    ~FrameWindow() override;

    // ---- menus
    void BuildMenuBar(MenuTable items);
    // Every item with this id (an id may stand in more than one menu); an unchecked item shows no
    // mark and no box.
    void CheckMenuItem(int id, bool checked);
    bool IsMenuItemChecked(int id) const;
    bool IsMenuItemEnabled(int id) const;  // as worked out last
    void UpdateMenuStates();               // asks the handler for every item
    // The pop-up with this index on the menu bar (0 is File), or nullptr.
    QMenu* Popup(int index) const;
    std::vector<QAction*> MenuActions(int id) const;
    // Removes every item with this id from `menu`.
    void RemoveMenuItem(QMenu* menu, int id);
    // Appends an item to `menu` that runs command `id`; its text is taken as it stands (an "&"
    // shows as itself).
    void AppendMenuItem(QMenu* menu, int id, const std::string& text);
    // Hides or shows the menu bar: the same bar, with its items, checks and recent files. The
    // accelerators are the window's own shortcuts and keep working while it is hidden.
    void ShowMenuBar(bool show);
    bool IsMenuBarShown() const;  // shown flag, also before the window itself is shown

    // ---- accelerators: replaces the table in use
    void SetAccelerators(AcceleratorTable keys);
    // The command a key sequence ("Ctrl+O") runs in the table in use; 0 for none.
    int AcceleratorCommand(const std::string& keys) const;

    // ---- bars
    // Makes an empty bar place: a visible bordered child titled `title`, `height` pixels high.
    QWidget* CreateBarPlace(int id, const std::string& title, int height);
    // Puts `bar` into place `id` (made first if needed): same geometry and visibility, the
    // placeholder goes. The window owns the bar from now on; nullptr is ignored.
    void SetBarWidget(int id, QWidget* bar);
    QWidget* Bar(int id) const;  // nullptr when the place does not exist
    void ShowBar(int id, bool show);
    bool IsBarShown(int id) const;                        // shown flag, also before the window itself is shown
    bool SetBarGeometry(int id, const ScreenRect& rect);  // false when the place does not exist

    // ---- the MDI area
    QMdiArea* MdiArea() const { return m_Mdi; }
    void SetMdiGeometry(const ScreenRect& rect);
    ScreenSize ClientAreaSize() const;  // below the menu bar, where bars and MDI area lie
    void CascadeChildren();
    // The shown children in a grid of columns, as the system's MDI tile makes it: vertical has
    // the square root of n (rounded down) rows and n / rows columns, horizontal the two counts
    // swapped, and the last column takes the rest (two vertical lie side by side, two horizontal
    // one above the other). None is made smaller than its least size, nor covers another.
    void TileChildren(bool horizontal);

    // ---- work for later: runs `task` on the GUI thread once control is back in the event loop;
    // a task still waiting when the window is destroyed is dropped.
    void Post(std::function<void()> task);

    // ---- drops and closing
    void AcceptDroppedFiles(bool accept) { setAcceptDrops(accept); }
    // Ends the window: it stops being the main window service, hides and is deleted once
    // control is back in the event loop (it may be inside its own close event now).
    void Destroy();
    bool IsDestroyed() const { return m_Destroyed; }

    // ---- main window service
    bool IsMinimized() const override;
    WindowPlacement GetPlacement() const override;
    void SetPlacement(const WindowPlacement& placement) override;
    ScreenSize ClientSize() const override;  // of the MDI area

    // The key code a released key is passed on with (see FrameWindowHandler::OnKeyUp).
    static unsigned KeyCodeOf(int qtKey, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct BarPlace {
        QWidget* widget = nullptr;
        int height = 0;
    };
    void RunCommand(int id);
    QAction* AddCommandAction(QMenu* menu, int id, const QString& text);
    void UpdateMenu(QMenu* menu);
    void RemapOwnedWindowsShownEarlier();
    bool KeysAreOurs() const;
    QMenu* PopupFor(const char* popup, const char* submenu);

    FrameWindowHandler* m_Handler;
    QWidget* m_Client = nullptr;
    QMdiArea* m_Mdi = nullptr;
    std::map<int, BarPlace> m_Bars;
    std::vector<std::pair<std::string, QMenu*>> m_Popups;
    std::map<std::string, QMenu*> m_Submenus;
    std::multimap<int, QAction*> m_Actions;
    std::vector<std::pair<QShortcut*, int>> m_Shortcuts;
    WidgetPlacement m_Placement;
    KeyPressMemory m_PressedKeys;
    int m_ResizeDepth = 0;  // inside the client area's resize event
    bool m_Destroyed = false;
    bool m_ShownOnce = false;
};

}  // namespace platform
