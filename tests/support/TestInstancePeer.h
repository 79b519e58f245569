#pragma once
// Another running instance of the analyzer, as a test plays it: a peer that owns a name on a
// session bus from a connection and thread of its own and serves the instance methods Run and
// Stop, answering 1 or never. Every call it takes is recorded as "<last name part> <method>
// <device>" ("pid2 Run 7") in a record the test shares between its peers. Header-only (QtDBus).
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ipc/PeerInstances.h"

namespace testing_support {

// Every call any peer of the test took, in the order they came: "pid2 Run 7".
struct CallRecord {
    void Add(const std::string& call) {
        std::lock_guard lock(mutex);
        calls.push_back(call);
    }
    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex);
        return calls;
    }
    std::mutex mutex;
    std::vector<std::string> calls;
};

// Another instance: owns `name` on its own connection and thread, answers Run and Stop with 1,
// or never when `answers` is false. `onCall` runs before it answers.
class TestPeer : public QThread {
public:
    TestPeer(std::string address, std::string name, bool answers, CallRecord& record,
             std::function<void(const QDBusConnection&)> onCall = {})
        : m_Address(std::move(address)),
          m_Name(std::move(name)),
          m_Answers(answers),
          m_Record(record),
          m_OnCall(std::move(onCall)) {
        start();
        while (!m_Ready.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TestPeer() override {
        quit();
        wait();
        // Qt's join is not one ThreadSanitizer sees: this tells it everything the thread did
        // came before the test goes on (and reuses the stack its handler read).
        while (!m_Finished.load(std::memory_order_acquire)) std::this_thread::yield();
    }
    bool Owned() const { return m_Owned.load(); }

private:
    class Object : public QDBusVirtualObject {
    public:
        explicit Object(TestPeer& peer) : m_Peer(peer) {}
        QString introspect(const QString&) const override { return {}; }
        bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
            const int device = message.arguments().value(0).toInt();
            m_Peer.m_Record.Add(m_Peer.m_Name.substr(m_Peer.m_Name.rfind('.') + 1) + " " +
                                message.member().toStdString() + " " + std::to_string(device));
            if (m_Peer.m_OnCall) m_Peer.m_OnCall(connection);
            if (m_Peer.m_Answers) connection.send(message.createReply(QVariantList{1}));
            return true;
        }

    private:
        TestPeer& m_Peer;
    };

    void run() override {
        const QString connection = QString::fromStdString("test-peer-" + m_Name);
        {
            QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(m_Address), connection);
            Object object(*this);
            bus.registerVirtualObject(QString::fromUtf8(platform::kInstanceObjectPath), &object);
            m_Owned = bus.registerService(QString::fromStdString(m_Name));
            m_Ready = true;
            exec();
            bus.unregisterObject(QString::fromUtf8(platform::kInstanceObjectPath));
        }
        QDBusConnection::disconnectFromBus(connection);
        m_Finished.store(true, std::memory_order_release);
    }

    std::string m_Address;
    std::string m_Name;
    bool m_Answers;
    CallRecord& m_Record;
    std::function<void(const QDBusConnection&)> m_OnCall;
    std::atomic<bool> m_Ready{false};
    std::atomic<bool> m_Owned{false};
    std::atomic<bool> m_Finished{false};
};

}  // namespace testing_support
