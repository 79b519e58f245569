/*
 * Drives a CFactory through CreateInstance, LockServer and QueryInterface, with the creation
 * function supplied by the test, and checks the result codes, output pointers and process-wide
 * counts. The fixture zeroes those counts before each test and turns close requests into a member
 * count, so a freed object and a request to end the program can be told apart. The creation
 * functions reach the factory through the table entry, which the fixture owns and which outlives
 * the factory.
 */
#include "automation/CFactory.h"

#include <gtest/gtest.h>

#include "RecordingAxnObject.h"
#include "automation/ClassTableEntry.h"

using namespace quorvia_kv;

namespace {

int g_Created = 0;

HRESULT CreateRecordingObject(IQuorvia_KV** object) {
    ++g_Created;
    *object = new RecordingAxnObject;
    return S_OK;
}

HRESULT CreateNothing(IQuorvia_KV** object) {
    *object = nullptr;
    return E_OUTOFMEMORY;
}

// A factory on its own table entry, with the close requests counted.
class CFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Created = 0;
        g_LiveAutomationObjects = 0;
        g_ServerLockCount = 0;
        // The callback captures the fixture, so TearDown has to clear it before the fixture is
        // destroyed.
        g_RequestServerClose = [this] { ++m_CloseRequests; };
        m_Entry.create = CreateRecordingObject;
        // The fixture holds the factory's first reference and TearDown gives it up, so a test must
        // release any reference it adds.
        m_Factory = new CFactory(&m_Entry);
    }
    void TearDown() override {
        m_Factory->Release();
        g_RequestServerClose = nullptr;
    }

    ClassTableEntry m_Entry{"org.quorvia_kv.Quorvex", nullptr, "test", "Test.1", "Test"};
    CFactory* m_Factory = nullptr;
    int m_CloseRequests = 0;
};

}  // namespace

TEST_F(CFactoryTest, AnOuterObjectIsRefusedAndNothingIsMade) {
    int outer = 0;
    // The pointer starts non-null, here and in the other failure tests, so that the null check
    // proves CreateInstance cleared it.
    void* object = &outer;
    EXPECT_EQ(m_Factory->CreateInstance(&outer, IID_IQuorvia_KV, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(g_Created, 0);
    EXPECT_EQ(g_LiveAutomationObjects, 0);
}

TEST_F(CFactoryTest, AnInterfaceTheObjectLacksFreesItAtOnce) {
    void* object = &m_CloseRequests;
    EXPECT_EQ(m_Factory->CreateInstance(nullptr, "org.x.Other", &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    // The object is made before it is asked for the interface. When that fails, dropping the
    // creation reference frees it, which brings the live count back to 0.
    EXPECT_EQ(g_Created, 1);
    EXPECT_EQ(g_LiveAutomationObjects, 0);
}

TEST_F(CFactoryTest, MadeObjectCountsAsLiveUntilItsLastRelease) {
    for (const char* iid : {IID_IQuorvia_KV, IID_IUnknown}) {
        void* object = nullptr;
        ASSERT_EQ(m_Factory->CreateInstance(nullptr, iid, &object), S_OK) << iid;
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(g_LiveAutomationObjects, 1);
        // A cast from void* adjusts nothing, so this relies on the IID_IUnknown answer having the
        // same address as the IQuorvia_KV one.
        auto* axn = static_cast<IQuorvia_KV*>(object);
        EXPECT_EQ(axn->AddRef(), 2u);  // the creation reference is gone: the caller's is the only one
        EXPECT_EQ(axn->Release(), 1u);
        EXPECT_EQ(axn->Release(), 0u);
        EXPECT_EQ(g_LiveAutomationObjects, 0);
    }
    EXPECT_EQ(m_CloseRequests, 0);  // releasing the last object does not end the program
}

TEST_F(CFactoryTest, AFailedCreationGivesItsResult) {
    // The factory was built with the other function in its entry. It reads the entry at each
    // creation, so this later change takes effect.
    m_Entry.create = CreateNothing;
    void* object = &m_CloseRequests;
    EXPECT_EQ(m_Factory->CreateInstance(nullptr, IID_IQuorvia_KV, &object), E_OUTOFMEMORY);
    EXPECT_EQ(object, nullptr);
}

TEST_F(CFactoryTest, TheLastLockGoingWithNoObjectAsksForTheClose) {
    EXPECT_EQ(m_Factory->LockServer(1), S_OK);
    EXPECT_EQ(m_CloseRequests, 0);
    EXPECT_EQ(m_Factory->LockServer(0), S_OK);
    EXPECT_EQ(m_CloseRequests, 1);

    // While an object lives, the unlock closes nothing.
    void* object = nullptr;
    ASSERT_EQ(m_Factory->CreateInstance(nullptr, IID_IQuorvia_KV, &object), S_OK);
    m_Factory->LockServer(1);
    m_Factory->LockServer(0);
    EXPECT_EQ(m_CloseRequests, 1);
    static_cast<IQuorvia_KV*>(object)->Release();
    EXPECT_EQ(m_CloseRequests, 1);

    // An unlock without a lock leaves the count at or below 0: a close request too.
    m_Factory->LockServer(0);
    EXPECT_EQ(m_CloseRequests, 2);
    // The count is not held at 0: the two balanced pairs leave 0 and the extra unlock makes it -1.
    EXPECT_EQ(g_ServerLockCount, -1);
}

TEST_F(CFactoryTest, FactoryAnswersForItsOwnInterfacesOnly) {
    void* object = nullptr;
    EXPECT_EQ(m_Factory->QueryInterface(IID_IClassFactory, &object), S_OK);
    EXPECT_EQ(object, static_cast<IClassFactory*>(m_Factory));
    // QueryInterface added a reference to the fixture's one, so this release goes from 2 to 1 and
    // leaves the factory alive for TearDown.
    EXPECT_EQ(m_Factory->Release(), 1u);
    EXPECT_EQ(m_Factory->QueryInterface(IID_IQuorvia_KV, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}
