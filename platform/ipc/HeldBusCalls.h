#pragma once
// The calls (and client departures) a bus server holds back while the user's input is held (a
// long job polls for its cancel key): kept in their order and handed back, in that order, once
// `holding` no longer says so, checked every 10 ms from the event loop. While anything waits,
// newer calls wait behind it, so the order stays. GUI thread.
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <utility>

namespace platform {

class HeldBusCalls {
public:
    struct Held {
        QDBusMessage message;
        QString leaver;  // a client that left the bus (no message)
    };

    // `holding` may be empty (nothing is ever held); `serve` takes a call handed back, `leave` a
    // departure; `stopped` says that nothing is to be handed back any more.
    HeldBusCalls(QObject* owner, std::function<bool()> holding, std::function<void(const QDBusMessage&)> serve,
                 std::function<void(const QString&)> leave, std::function<bool()> stopped)
        : m_Holding(std::move(holding)),
          m_Serve(std::move(serve)),
          m_Leave(std::move(leave)),
          m_Stopped(std::move(stopped)) {
        m_Timer.setSingleShot(true);
        QObject::connect(&m_Timer, &QTimer::timeout, owner, [this] { HandBack(); });
    }

    // True when the call or the departure was held (the caller does nothing more with it now).
    bool HoldCall(const QDBusMessage& message) { return Hold({message, {}}); }
    bool HoldLeave(const QString& client) { return Hold({QDBusMessage(), client}); }

    std::size_t Waiting() const { return m_Held.size(); }
    // Ends the holding: the held calls, for the caller to refuse; nothing is handed back after it.
    std::deque<Held> TakeAll() {
        m_Timer.stop();
        return std::exchange(m_Held, {});
    }

private:
    bool Holding() const { return m_Holding && m_Holding(); }
    bool Hold(Held held) {
        if (!Holding() && m_Held.empty()) return false;
        m_Held.push_back(std::move(held));
        Arm();
        return true;
    }
    void Arm() {
        if (!m_Timer.isActive()) m_Timer.start(10);
    }
    void HandBack() {
        while (!m_Held.empty() && !m_Stopped()) {
            if (Holding()) {
                Arm();
                return;
            }
            Held next = std::move(m_Held.front());
            m_Held.pop_front();
            if (next.leaver.isEmpty())
                m_Serve(next.message);
            else
                m_Leave(next.leaver);
        }
    }

    std::function<bool()> m_Holding;
    std::function<void(const QDBusMessage&)> m_Serve;
    std::function<void(const QString&)> m_Leave;
    std::function<bool()> m_Stopped;
    std::deque<Held> m_Held;
    QTimer m_Timer;
};

}  // namespace platform
