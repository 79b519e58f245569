/*
 * Drives AxnBusObjects without a bus: the tests build calls by hand, pass them to Handle, and read
 * the replies next to the counters that the calls change. The fixture puts recording objects
 * behind a CFactory and notes name releases, watched clients and close requests through callbacks.
 * Creating an object binds the factory to the calling client; objects then answer that client
 * under numbered paths and go by Release or when the client leaves. The live-object and lock
 * counts are globals shared by the tests.
 */
#include "automation/AxnBusObjects.h"

#include <gtest/gtest.h>

#include "RecordingAxnObject.h"
#include "automation/CFactory.h"
#include "automation/ClassTableEntry.h"

using platform::BusCall;
using platform::BusReply;
using platform::BusValue;
using namespace quorvia_kv;

namespace {

HRESULT CreateRecordingObject(IQuorvia_KV** object) {
    *object = new RecordingAxnObject;
    return S_OK;
}

class AxnBusObjectsTest : public ::testing::Test {
protected:
    // The counts outlive a test, so they are zeroed before the factory and the objects exist; a
    // leftover count would shift the exact numbers the tests compare.
    void SetUp() override {
        g_LiveAutomationObjects = 0;
        g_ServerLockCount = 0;
        g_RequestServerClose = [this] { ++m_CloseRequests; };
        m_Entry.create = CreateRecordingObject;
        // The factory gets the entry's address, so m_Entry has to outlive it; as a fixture member
        // it lasts past TearDown.
        m_Factory = new CFactory(&m_Entry);
        m_Objects = std::make_unique<AxnBusObjects>(
            m_Factory, AxnBusObjects::Actions{[this] { ++m_NameReleases; },
                                              [this](const std::string& client) { m_Watched.push_back(client); }});
    }
    // m_Objects was given the factory pointer, so it goes before the fixture gives up its own
    // reference. The close hook captures this fixture and is cleared last; left set, it would
    // refer to a destroyed fixture.
    void TearDown() override {
        m_Objects.reset();
        m_Factory->Release();
        g_RequestServerClose = nullptr;
    }

    BusReply Send(const std::string& sender, const std::string& path, const std::string& interface,
                  const std::string& member, const std::string& signature, std::vector<BusValue> args = {}) {
        return m_Objects->Handle({sender, path, interface, member, signature, std::move(args)});
    }
    BusReply Create(const std::string& sender, const char* iid = IID_IQuorvia_KV) {
        return Send(sender, kAxnFactoryPath, kAxnFactoryInterface, "CreateInstance", "s", {std::string(iid)});
    }
    // The path is the second value of the "io" reply. at() throws when a refused call brought
    // fewer values, so the test fails there instead of reading past the end.
    static std::string PathOf(const BusReply& reply) { return std::get<std::string>(reply.values.at(1)); }

    ClassTableEntry m_Entry{"org.quorvia_kv.Quorvex", nullptr, "test", "Test.1", "Test"};
    CFactory* m_Factory = nullptr;
    std::unique_ptr<AxnBusObjects> m_Objects;
    int m_CloseRequests = 0;
    int m_NameReleases = 0;
    std::vector<std::string> m_Watched;
};

}  // namespace

TEST_F(AxnBusObjectsTest, FirstClientBindsTheFactoryAndTheNameIsGivenUp) {
    const BusReply first = Create(":1.5");
    ASSERT_TRUE(first.error.empty()) << first.errorText;
    EXPECT_EQ(first.signature, "io");
    EXPECT_EQ(std::get<int32_t>(first.values.at(0)), S_OK);
    EXPECT_EQ(PathOf(first), "/org/quorvia_kv/Quorvex/Axn/1");
    EXPECT_EQ(m_NameReleases, 1);
    EXPECT_EQ(m_Watched, std::vector<std::string>{":1.5"});

    // The second client is refused with a bus error instead of a result code, and the live count
    // staying at 1 shows that the refusal made no object.
    EXPECT_EQ(Create(":1.9").error, kAxnClassTakenError);
    EXPECT_EQ(g_LiveAutomationObjects, 1);

    // Its own client may make more; the name is given up once.
    EXPECT_EQ(PathOf(Create(":1.5")), "/org/quorvia_kv/Quorvex/Axn/2");
    EXPECT_EQ(m_NameReleases, 1);
}

// E_NOINTERFACE travels in an ordinary reply, whose path is "/" because a D-Bus object path may
// not be empty. The later call from :1.9 succeeds and gets number 1, so the failed attempt neither
// bound :1.5 nor used up a number.
TEST_F(AxnBusObjectsTest, AnUnsupportedInterfaceMakesNoObjectAndBindsNothing) {
    const BusReply reply = Create(":1.5", "org.x.Other");
    EXPECT_EQ(std::get<int32_t>(reply.values.at(0)), E_NOINTERFACE);
    EXPECT_EQ(PathOf(reply), "/");
    EXPECT_EQ(g_LiveAutomationObjects, 0);
    EXPECT_EQ(m_NameReleases, 0);
    EXPECT_EQ(PathOf(Create(":1.9")), "/org/quorvia_kv/Quorvex/Axn/1");
}

TEST_F(AxnBusObjectsTest, ObjectAnswersItsOwnerOnlyAndGoesWithItsRelease) {
    const std::string path = PathOf(Create(":1.5"));
    const BusReply run = Send(":1.5", path, kAxnInterface, "Run", "");
    ASSERT_TRUE(run.error.empty()) << run.errorText;
    EXPECT_EQ(run.signature, "i");
    EXPECT_EQ(std::get<int32_t>(run.values.at(0)), S_OK);
    // The interface may go unnamed.
    EXPECT_TRUE(Send(":1.5", path, "", "SetMode", "i", {int32_t(1)}).error.empty());

    struct Row {
        std::string sender, path, interface, member, signature;
        std::vector<BusValue> args;
        const char* error;
    };
    // The rows go from the object to the method to the arguments. A foreign sender gets the same
    // UnknownObject as a number that was not handed out, and "01" does not pass for 1, so a path
    // has to be spelled exactly. The last row sends an integer where LockServer takes a boolean.
    const Row rows[] = {
        {":1.9", path, kAxnInterface, "Run", "", {}, "org.freedesktop.DBus.Error.UnknownObject"},
        {":1.5",
         "/org/quorvia_kv/Quorvex/Axn/7",
         kAxnInterface,
         "Run",
         "",
         {},
         "org.freedesktop.DBus.Error.UnknownObject"},
        {":1.5",
         "/org/quorvia_kv/Quorvex/Axn/01",
         kAxnInterface,
         "Run",
         "",
         {},
         "org.freedesktop.DBus.Error.UnknownObject"},
        {":1.5", path, kAxnInterface, "Launch", "", {}, "org.freedesktop.DBus.Error.UnknownMethod"},
        {":1.5", path, "org.x.Other", "Run", "", {}, "org.freedesktop.DBus.Error.UnknownMethod"},
        {":1.5", path, kAxnInterface, "SetMode", "d", {1.0}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {":1.5",
         kAxnFactoryPath,
         kAxnFactoryInterface,
         "LockServer",
         "i",
         {int32_t(1)},
         "org.freedesktop.DBus.Error.InvalidArgs"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Send(row.sender, row.path, row.interface, row.member, row.signature, row.args).error, row.error)
            << row.sender << " " << row.path << " " << row.member;

    // One Release is enough to end the object: the live count falls to 0, and the path that worked
    // a moment ago is unknown to its owner too.
    EXPECT_TRUE(Send(":1.5", path, kAxnUnknownInterface, "Release", "").error.empty());
    EXPECT_EQ(g_LiveAutomationObjects, 0);
    EXPECT_EQ(Send(":1.5", path, kAxnInterface, "Run", "").error, "org.freedesktop.DBus.Error.UnknownObject");
    // Numbers are never used again.
    EXPECT_EQ(PathOf(Create(":1.5")), "/org/quorvia_kv/Quorvex/Axn/2");
}

TEST_F(AxnBusObjectsTest, ObjectsOfAClientThatLeftTheBusGo) {
    Create(":1.5");
    Create(":1.5");
    EXPECT_EQ(g_LiveAutomationObjects, 2);
    // Another client's departure leaves both objects alone; the owner's takes both in one call,
    // without a Release from it.
    m_Objects->ClientLeft(":1.9");
    EXPECT_EQ(g_LiveAutomationObjects, 2);
    m_Objects->ClientLeft(":1.5");
    EXPECT_EQ(g_LiveAutomationObjects, 0);
    EXPECT_EQ(m_Objects->ObjectCount(), 0u);
    // Losing the last object this way does not ask for the server's close, unlike the last unlock
    // in the next test.
    EXPECT_EQ(m_CloseRequests, 0);
}

TEST_F(AxnBusObjectsTest, LockServerAnswersWithItsResultAndTheLastUnlockAsksForTheClose) {
    const BusReply locked = Send(":1.5", kAxnFactoryPath, kAxnFactoryInterface, "LockServer", "b", {true});
    EXPECT_EQ(locked.signature, "i");
    EXPECT_EQ(std::get<int32_t>(locked.values.at(0)), S_OK);
    EXPECT_EQ(m_CloseRequests, 0);
    // The lock count goes 0, 1, 0 with no object alive, and the return to 0 makes the one request.
    Send(":1.5", kAxnFactoryPath, "", "LockServer", "b", {false});
    EXPECT_EQ(m_CloseRequests, 1);
}

TEST_F(AxnBusObjectsTest, IntrospectionShowsTheFactoryAndTheLiveObjects) {
    EXPECT_NE(m_Objects->Introspect(kAxnFactoryPath).find("org.quorvia_kv.Quorvex.ClassFactory"), std::string::npos);
    const std::string path = PathOf(Create(":1.5"));
    // The parent path lists a live object as a child node by its relative name, so object 1 shows
    // as "1" and not by its full path.
    EXPECT_NE(m_Objects->Introspect("/org/quorvia_kv/Quorvex/Axn").find("<node name=\"1\"/>"), std::string::npos);
    const std::string object = m_Objects->Introspect(path);
    EXPECT_NE(object.find("org.quorvia_kv.Quorvex.IUnknown"), std::string::npos);
    EXPECT_NE(object.find("<method name=\"GetAlarmState\">"), std::string::npos);
    EXPECT_EQ(m_Objects->Introspect("/org/quorvia_kv/Quorvex/Axn/2"), "");
}
