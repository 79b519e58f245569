#include "platform/ui/FrameWindow.h"
#include "platform/ui/HandOverWatch.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QResizeEvent>
#include <QShowEvent>
#include <QWindow>
#include <QShortcut>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

constexpr const char* kCheckedProperty = "quorvexChecked";

QRect ToQRect(const ScreenRect& r) {
    return QRect(r.left, r.top, std::max(r.right - r.left, 0), std::max(r.bottom - r.top, 0));
}

bool IsInside(const QWidget* widget, const QWidget* ancestor) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == ancestor) return true;
    return false;
}

}  // namespace

FrameWindow::FrameWindow(FrameWindowHandler* handler) : m_Handler(handler), m_Placement(this) {
    WatchBufferHandOvers();
    m_Placement.SetKeepShown(true);
    m_Client = new QWidget(this);
    m_Client->installEventFilter(this);
    setCentralWidget(m_Client);
    m_Mdi = new QMdiArea(m_Client);
    m_Mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_Mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SetMainWindowService(this);
}

FrameWindow::~FrameWindow() {
    if (GetMainWindowService() == this) SetMainWindowService(nullptr);
}

// ---- menus

QMenu* FrameWindow::PopupFor(const char* popup, const char* submenu) {
    QMenu* top = nullptr;
    for (auto& [title, menu] : m_Popups)
        if (title == popup) top = menu;
    if (!top) {
        top = menuBar()->addMenu(QString::fromUtf8(popup));
        m_Popups.emplace_back(popup, top);
        connect(top, &QMenu::aboutToShow, this, [this, top] { UpdateMenu(top); });
    }
    if (!submenu) return top;
    const std::string key = std::string(popup) + '\n' + submenu;
    auto it = m_Submenus.find(key);
    if (it != m_Submenus.end()) return it->second;
    QMenu* sub = top->addMenu(QString::fromUtf8(submenu));
    connect(sub, &QMenu::aboutToShow, this, [this, sub] { UpdateMenu(sub); });
    m_Submenus[key] = sub;
    return sub;
}

void FrameWindow::BuildMenuBar(MenuTable items) {
    for (const MenuItemSpec& item : items) {
        QMenu* menu = PopupFor(item.popup, item.submenu);
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        AddCommandAction(menu, item.id, QString::fromUtf8(item.text));
    }
}

QAction* FrameWindow::AddCommandAction(QMenu* menu, int id, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setData(id);
    action->setEnabled(m_Handler && m_Handler->IsCommandEnabled(id));
    connect(action, &QAction::triggered, this, [this, action, id] {
        // A checkable item toggles itself when chosen; its mark is the program's to set.
        if (action->isCheckable()) action->setChecked(action->property(kCheckedProperty).toBool());
        RunCommand(id);
    });
    m_Actions.emplace(id, action);
    return action;
}

void FrameWindow::RemoveMenuItem(QMenu* menu, int id) {
    if (!menu) return;
    auto range = m_Actions.equal_range(id);
    for (auto it = range.first; it != range.second;) {
        QAction* action = it->second;
        if (menu->actions().contains(action)) {
            menu->removeAction(action);
            delete action;
            it = m_Actions.erase(it);
        } else {
            ++it;
        }
    }
}

void FrameWindow::AppendMenuItem(QMenu* menu, int id, const std::string& text) {
    if (!menu) return;
    QString shown = QString::fromStdString(text);
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    AddCommandAction(menu, id, shown);
}

void FrameWindow::UpdateMenu(QMenu* menu) {
    if (!m_Handler) return;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || action->menu()) continue;
        bool ok = false;
        const int id = action->data().toInt(&ok);
        if (ok && id != 0) action->setEnabled(m_Handler->IsCommandEnabled(id));
    }
}

void FrameWindow::UpdateMenuStates() {
    for (auto& [title, menu] : m_Popups) UpdateMenu(menu);
    for (auto& [key, menu] : m_Submenus) UpdateMenu(menu);
}

void FrameWindow::CheckMenuItem(int id, bool checked) {
    auto range = m_Actions.equal_range(id);
    for (auto it = range.first; it != range.second; ++it) {
        QAction* action = it->second;
        action->setProperty(kCheckedProperty, checked);
        // Only a checked item is checkable, so an unchecked one shows no empty box beside the
        // items that never have a mark.
        action->setCheckable(checked);
        action->setChecked(checked);
    }
}

bool FrameWindow::IsMenuItemChecked(int id) const {
    auto it = m_Actions.find(id);
    return it != m_Actions.end() && it->second->isCheckable() && it->second->isChecked();
}

bool FrameWindow::IsMenuItemEnabled(int id) const {
    auto it = m_Actions.find(id);
    return it != m_Actions.end() && it->second->isEnabled();
}

QMenu* FrameWindow::Popup(int index) const {
    if (index < 0 || index >= int(m_Popups.size())) return nullptr;
    return m_Popups[index].second;
}

std::vector<QAction*> FrameWindow::MenuActions(int id) const {
    std::vector<QAction*> actions;
    auto range = m_Actions.equal_range(id);
    for (auto it = range.first; it != range.second; ++it) actions.push_back(it->second);
    return actions;
}

void FrameWindow::RunCommand(int id) {
    if (m_Handler && !m_Destroyed) m_Handler->OnCommand(id);
}

// ---- accelerators

void FrameWindow::SetAccelerators(AcceleratorTable keys) {
    // The old table goes once control is back in the event loop: a command run by one of its
    // keys may replace it, and so may a resize while the window is being shown.
    for (auto& [shortcut, id] : m_Shortcuts) {
        shortcut->setEnabled(false);
        shortcut->deleteLater();
    }
    m_Shortcuts.clear();
    for (const AcceleratorSpec& key : keys) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromUtf8(key.keys)), this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        const int id = key.id;
        connect(shortcut, &QShortcut::activated, this, [this, id] {
            if (m_Handler && m_Handler->IsCommandEnabled(id)) RunCommand(id);
        });
        m_Shortcuts.emplace_back(shortcut, id);
    }
}

int FrameWindow::AcceleratorCommand(const std::string& keys) const {
    const QKeySequence wanted(QString::fromStdString(keys));
    for (const auto& [shortcut, id] : m_Shortcuts)
        if (shortcut->key() == wanted) return id;
    return 0;
}

// ---- bars

QWidget* FrameWindow::CreateBarPlace(int id, const std::string& title, int height) {
    auto* place = new QFrame(m_Client);
    place->setObjectName(QString::fromStdString(title));
    place->setWindowTitle(QString::fromStdString(title));
    place->setFrameShape(QFrame::Panel);
    place->setFrameShadow(QFrame::Raised);
    place->setAutoFillBackground(true);
    place->setGeometry(0, 0, 8000, height);
    place->show();
    BarPlace& bar = m_Bars[id];
    delete bar.widget;
    bar = {place, height};
    return place;
}

void FrameWindow::SetBarWidget(int id, QWidget* widget) {
    if (!widget) return;
    auto it = m_Bars.find(id);
    if (it == m_Bars.end()) {
        CreateBarPlace(id, widget->objectName().toStdString(), widget->height());
        it = m_Bars.find(id);
    }
    QWidget* old = it->second.widget;
    if (old == widget) return;
    widget->setParent(m_Client);
    widget->setGeometry(old->geometry());
    widget->setVisible(!old->isHidden());
    it->second.widget = widget;
    delete old;
}

QWidget* FrameWindow::Bar(int id) const {
    auto it = m_Bars.find(id);
    return it == m_Bars.end() ? nullptr : it->second.widget;
}

void FrameWindow::ShowMenuBar(bool show) {
    menuBar()->setVisible(show);
    // The client area takes the menu's room (or gives it back) now, so the frame lays out its
    // bars and MDI area for the new size at once.
    if (layout()) layout()->activate();
}

bool FrameWindow::IsMenuBarShown() const { return !menuBar()->isHidden(); }

void FrameWindow::ShowBar(int id, bool show) {
    if (QWidget* bar = Bar(id)) bar->setVisible(show);
}

bool FrameWindow::IsBarShown(int id) const {
    QWidget* bar = Bar(id);
    return bar && !bar->isHidden();
}

bool FrameWindow::SetBarGeometry(int id, const ScreenRect& rect) {
    QWidget* bar = Bar(id);
    if (!bar) return false;
    bar->setGeometry(ToQRect(rect));
    bar->update();
    return true;
}

// ---- MDI area

void FrameWindow::SetMdiGeometry(const ScreenRect& rect) {
    m_Mdi->setGeometry(ToQRect(rect));
    m_Mdi->viewport()->update();
}

ScreenSize FrameWindow::ClientAreaSize() const { return {m_Client->width(), m_Client->height()}; }

ScreenSize FrameWindow::ClientSize() const {
    // An area placed before it was first shown has not laid out its viewport yet: the size it
    // will have is its own less its frame.
    if (m_Mdi->testAttribute(Qt::WA_PendingResizeEvent)) {
        const QSize size = m_Mdi->contentsRect().size();
        return {size.width(), size.height()};
    }
    const QWidget* area = m_Mdi->viewport();
    return {area->width(), area->height()};
}

void FrameWindow::CascadeChildren() { m_Mdi->cascadeSubWindows(); }

void FrameWindow::TileChildren(bool horizontal) {
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : m_Mdi->subWindowList(QMdiArea::StackingOrder))
        if (!w->isHidden() && !w->isMinimized()) windows.push_back(w);
    if (windows.empty()) return;
    for (QMdiSubWindow* w : windows)
        if (w->isMaximized()) w->showNormal();
    const QSize area = m_Mdi->viewport()->size();
    const int n = int(windows.size());
    // As the system's MDI tile does it: a grid of columns with the square root's number of
    // rows, the last column taking the rest; tiled horizontally, rows and columns trade places.
    int rows = std::max(1, int(std::sqrt(double(n))));
    int columns = n / rows;
    if (horizontal) std::swap(rows, columns);
    // A window keeps its least size: a column or row that cannot hold it grows and pushes the
    // next ones on, beyond the area, which then scrolls, so that no window covers another.
    int x = 0;
    int i = 0;
    for (int c = 0; c < columns && i < n; ++c) {
        const int inColumn = c == columns - 1 ? n - i : std::min(rows, n - i);
        int width = area.width() / columns;
        for (int r = 0; r < inColumn; ++r) width = std::max(width, windows[i + r]->minimumWidth());
        int y = 0;
        for (int r = 0; r < inColumn; ++r, ++i) {
            QMdiSubWindow* w = windows[i];
            const int height = std::max(area.height() / inColumn, w->minimumHeight());
            w->setGeometry(x, y, width, height);
            y += height;
        }
        x += width;
    }
}

// ---- events

bool FrameWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_Client && event->type() == QEvent::Resize && m_Handler && !m_Destroyed) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        int type = kSizeRestored;
        if (isMinimized())
            type = kSizeMinimized;
        else if (isMaximized())
            type = kSizeMaximized;
        ++m_ResizeDepth;
        m_Handler->OnSize(type, size.width(), size.height());
        --m_ResizeDepth;
    }
    return QMainWindow::eventFilter(watched, event);
}

void FrameWindow::closeEvent(QCloseEvent* event) {
    if (m_Destroyed) {
        event->accept();
        return;
    }
    event->ignore();
    if (m_Handler) m_Handler->OnClose();
}

unsigned FrameWindow::KeyCodeOf(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers & Qt::KeypadModifier;
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Plus: return keypad ? 107 : 0;
    case Qt::Key_Minus: return keypad ? 109 : 0;
    default: return 0;
    }
}

void FrameWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_ShownOnce || event->spontaneous()) return;
    m_ShownOnce = true;
    // Windows reopened at start-up are shown while this one is being shown, before it is on the
    // screen: a window manager then takes them for windows of their own and stacks this one over
    // them. Mapped again once it is on the screen, they stay above it as its tool windows.
    Post([this] { RemapOwnedWindowsShownEarlier(); });
}

namespace {

// Maps a shown window again where its frame stands. Its frame is known once the window manager
// has framed it, by its first exposure: before, its position would be taken for its client's.
class Remap : public QObject {
public:
    explicit Remap(QWidget& window) : QObject(&window), m_Window(window) {
        if (window.windowHandle() && !window.windowHandle()->isExposed()) {
            window.windowHandle()->installEventFilter(this);
            return;
        }
        Run();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Expose) return false;
        watched->removeEventFilter(this);
        QMetaObject::invokeMethod(this, [this] { Run(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void Run() {
        if (m_Window.isVisible() && !m_Window.isMinimized()) {
            const QPoint corner = m_Window.frameGeometry().topLeft();
            m_Window.hide();
            m_Window.move(corner);
            // Shown again without taking the focus: the main window keeps it, as at a start
            // without these windows, and the keys the user types next still go to it.
            const bool quiet = m_Window.testAttribute(Qt::WA_ShowWithoutActivating);
            m_Window.setAttribute(Qt::WA_ShowWithoutActivating, true);
            m_Window.show();
            m_Window.setAttribute(Qt::WA_ShowWithoutActivating, quiet);
        }
        deleteLater();
    }

    QWidget& m_Window;
};

}  // namespace

void FrameWindow::RemapOwnedWindowsShownEarlier() {
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isWindow() && child->isVisible() && !child->isMinimized()) new Remap(*child);
}

bool FrameWindow::KeysAreOurs() const {
    // The bars' edit fields and lists keep their keys; only the window itself and the MDI
    // children (the views) give their releases to the frame.
    QWidget* focus = QApplication::focusWidget();
    return !focus || focus == this || IsInside(focus, m_Mdi);
}

void FrameWindow::keyPressEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat() && KeysAreOurs()) m_PressedKeys.Pressed(event->key());
    QMainWindow::keyPressEvent(event);
}

void FrameWindow::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat() || !KeysAreOurs() || !m_Handler || m_Destroyed) {
        QMainWindow::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // A release whose press went to a dialog is no step: it passes on as a key without a code.
    const bool pressedHere = m_PressedKeys.Released(event->key());
    m_Handler->OnKeyUp(pressedHere ? KeyCodeOf(event->key(), event->modifiers()) : 0, 1,
                       static_cast<unsigned>(event->nativeScanCode()));
}

void FrameWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    if (data && data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile()) {
                event->acceptProposedAction();
                return;
            }
        }
    }
    event->ignore();
}

void FrameWindow::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    if (const QMimeData* data = event->mimeData())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    if (paths.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (m_Handler && !m_Destroyed) m_Handler->OnDropFiles(paths);
}

// ---- closing

void FrameWindow::Post(std::function<void()> task) {
    QMetaObject::invokeMethod(
        this,
        [this, task = std::move(task)] {
            if (!m_Destroyed) task();
        },
        Qt::QueuedConnection);
}

void FrameWindow::Destroy() {
    if (m_Destroyed) return;
    m_Destroyed = true;
    if (GetMainWindowService() == this) SetMainWindowService(nullptr);
    for (auto& [shortcut, id] : m_Shortcuts) shortcut->setEnabled(false);
    hide();
    deleteLater();
}

// ---- main window service

bool FrameWindow::IsMinimized() const { return isMinimized(); }

WindowPlacement FrameWindow::GetPlacement() const { return m_Placement.GetPlacement(); }

void FrameWindow::SetPlacement(const WindowPlacement& placement) {
    // Qt loses a window resize asked for while it delivers the client area's own resize (the
    // frame restores its placement from its first size handler), so that one waits for the
    // event loop.
    if (m_ResizeDepth > 0) {
        QMetaObject::invokeMethod(
            this, [this, placement] { m_Placement.SetPlacement(placement); }, Qt::QueuedConnection);
        return;
    }
    m_Placement.SetPlacement(placement);
}

}  // namespace platform
