#pragma once
// While a measurement runs on timers and the user waits for it, the program takes no input but
// the Esc key of the measuring window: menus, tool bars, keys, clicks, wheel turns and drops
// anywhere else are dropped, and the window system's close requests are refused. Painting,
// timers, posted work and the sound ports' hand-overs go on, so the measurement proceeds and
// shows its progress. A modal window that comes up meanwhile (a message box of the measurement)
// takes its input as usual, so it can be answered. The block lasts from construction until
// Lift or destruction. GUI thread only; needs the QApplication.
#include <QPointer>
#include <memory>

class QObject;
class QWidget;

namespace platform {

class UserInputBlock {
public:
    // `measuring`: the window that keeps its Esc key (with everything inside it); null blocks
    // every window alike.
    explicit UserInputBlock(QWidget* measuring);
    ~UserInputBlock();
    UserInputBlock(const UserInputBlock&) = delete;
    UserInputBlock& operator=(const UserInputBlock&) = delete;

    // Ends the block early; nothing when it has ended.
    void Lift();
    bool IsActive() const { return m_pFilter != nullptr; }

private:
    class Filter;
    std::unique_ptr<Filter> m_pFilter;
};

}  // namespace platform
