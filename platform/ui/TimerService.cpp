#include "platform/ui/TimerService.h"

#include <QTimer>
#include <algorithm>
#include <map>

#include "platform/ui/CancelPoll.h"

namespace platform {
namespace {

class QtTimerService : public TimerService {
public:
    explicit QtTimerService(TimerCallback onTimer) : m_OnTimer(std::move(onTimer)) {}
    ~QtTimerService() override {
        // The owner may go from inside one of its own ticks; a stopped timer fires no more.
        for (auto& [id, timer] : m_Timers) {
            timer->stop();
            timer->deleteLater();
        }
    }

    void SetTimer(int id, unsigned intervalMs) override {
        QTimer*& timer = m_Timers[id];
        if (!timer) {
            timer = new QTimer;
            QObject::connect(timer, &QTimer::timeout, [this, id] { Tick(id); });
        }
        timer->start(static_cast<int>(std::min(intervalMs, 0x7fffffffu)));
    }

    void KillTimer(int id) override {
        // A stopped timer fires no more, even from inside its own tick. It is kept for the next
        // SetTimer of its id: a poll that kills and sets its timer at every tick makes no
        // object, connection or deferred delete each time.
        auto it = m_Timers.find(id);
        if (it != m_Timers.end()) it->second->stop();
    }

    bool IsTimerSet(int id) const override {
        auto it = m_Timers.find(id);
        return it != m_Timers.end() && it->second->isActive();
    }

private:
    void Tick(int id) {
        if (InCancelPoll()) return;
        if (m_OnTimer) m_OnTimer(id);
    }

    TimerCallback m_OnTimer;
    std::map<int, QTimer*> m_Timers;
};

TimerServiceFactory& Factory() {
    static TimerServiceFactory factory;
    return factory;
}

}  // namespace

std::unique_ptr<TimerService> MakeTimerService(TimerCallback onTimer) {
    if (Factory()) return Factory()(std::move(onTimer));
    return std::make_unique<QtTimerService>(std::move(onTimer));
}

TimerServiceFactory SetTimerServiceFactory(TimerServiceFactory factory) {
    TimerServiceFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

}  // namespace platform
