// The client library against an automation object on a private session bus that records what
// reaches it and answers what the test gives it: every method's values both ways, exactly;
// arrays; refusals made before any call; the bus's failures as results; two threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <thread>
#include <tuple>

#include "automation/AxnBusObjects.h"
#include "automation/AxnDispatch.h"
#include "automation/CFactory.h"
#include "automation/ClassTableEntry.h"
#include "automation/RecordingAxnObject.h"
#include "platform/ipc/BusObjectServer.h"
#include "support/CoreTestApp.h"
#include "support/PrivateSessionBus.h"
#include "support/ServeUntil.h"
#include "support/TestTempDir.h"

using namespace quorvia_kv;
using platform::BusValue;

namespace {

RecordingAxnObject* g_Echo = nullptr;

HRESULT CreateEcho(IQuorvia_KV** object) {
    g_Echo = new RecordingAxnObject;
    *object = g_Echo;
    return S_OK;
}

const std::string kLongName(259, 'n');
const char* const kTexts[] = {"", kLongName.c_str(), "Z\xC3\xBCrich/\xC3\x9F.wav"};
const float kFloats[] = {0.1f, -0.0f, 1.4e-45f, FLT_MAX, -FLT_MAX};

// One parameter of a generic call: the value sent for an in (chosen by the method's position),
// the storage of an out.
template <class T>
struct Arg;
template <>
struct Arg<int32_t> {
    explicit Arg(int) {}
    int32_t Get() const { return INT32_MIN; }
};
template <>
struct Arg<int16_t> {
    explicit Arg(int) {}
    int16_t Get() const { return -32768; }
};
template <>
struct Arg<float> {
    explicit Arg(int position) : value(kFloats[position % std::size(kFloats)]) {}
    float Get() const { return value; }
    float value;
};
template <>
struct Arg<const char*> {
    explicit Arg(int position) : value(kTexts[position % std::size(kTexts)]) {}
    const char* Get() const { return value; }
    const char* value;
};
template <class T>
struct Arg<T*> {
    explicit Arg(int) {}
    T* Get() { return &value; }
    T value{};
};

struct Outs {
    std::vector<int32_t> integers;
    std::vector<float> floats;
    std::vector<std::string> texts;
    std::vector<QuorviaKvArray*> arrays;
};
template <class T>
void Collect(const Arg<T>&, Outs&) {}
void Collect(const Arg<int32_t*>& a, Outs& outs) { outs.integers.push_back(a.value); }
void Collect(const Arg<int16_t*>& a, Outs& outs) { outs.integers.push_back(a.value); }
void Collect(const Arg<float*>& a, Outs& outs) { outs.floats.push_back(a.value); }
void Collect(const Arg<char**>& a, Outs& outs) {
    outs.texts.emplace_back(a.value ? a.value : "(null)");
    QuorviaKvFreeString(a.value);
}
void Collect(const Arg<QuorviaKvArray**>& a, Outs& outs) { outs.arrays.push_back(a.value); }

template <class... A>
HRESULT CallWithValues(IQuorvia_KV* object, HRESULT (IQuorvia_KV::*method)(A...), [[maybe_unused]] int position,
                       Outs& outs) {
    [[maybe_unused]] const int at = position;
    std::tuple<Arg<A>...> args{Arg<A>(at)...};
    const HRESULT hr = std::apply([&](auto&... a) { return (object->*method)(a.Get()...); }, args);
    std::apply([&](auto&... a) { (Collect(a, outs), ...); }, args);
    return hr;
}

struct Sent {
    HRESULT hr;
    Outs outs;
};

// The in values a method with these parameters was sent, as bus values.
template <class... A>
std::vector<BusValue> InValues(HRESULT (IQuorvia_KV::*)(A...), [[maybe_unused]] int position) {
    std::vector<BusValue> values;
    [[maybe_unused]] auto add = [&](auto tag) {
        using T = decltype(tag);
        if constexpr (std::is_same_v<T, int32_t>) values.emplace_back(int32_t(INT32_MIN));
        if constexpr (std::is_same_v<T, int16_t>) values.emplace_back(int16_t(-32768));
        if constexpr (std::is_same_v<T, float>) values.emplace_back(double(kFloats[position % std::size(kFloats)]));
        if constexpr (std::is_same_v<T, const char*>)
            values.emplace_back(std::string(kTexts[position % std::size(kTexts)]));
    };
    (add(A{}), ...);
    return values;
}

class QuorviaKvTransportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing_support::CoreTestApp();
        s_Dir = new testing_support::TestTempDir;
        // No service file anywhere the bus looks: it starts no analyzer of its own.
        s_Bus = new testing_support::PrivateSessionBus(
            s_Dir->File("bus"), {{"XDG_DATA_HOME", s_Dir->File("data")}, {"XDG_DATA_DIRS", s_Dir->File("none")}},
            false);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", s_Bus->Address().c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete s_Bus;
        delete s_Dir;
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    void SetUp() override {
        ASSERT_TRUE(s_Bus->Running());
        g_LiveAutomationObjects = 0;
        g_Echo = nullptr;
        m_Entry.create = CreateEcho;
        m_Factory = new CFactory(&m_Entry);
        StartServer();
    }
    void TearDown() override {
        StopServer();
        m_Factory->Release();
        EXPECT_EQ(g_LiveAutomationObjects, 0);
    }
    void StartServer() {
        platform::BusObjectServer::Handlers handlers;
        handlers.call = [this](const platform::BusCall& call) { return m_Objects->Handle(call); };
        handlers.introspect = [this](const std::string& path) { return m_Objects->Introspect(path); };
        handlers.clientLeft = [this](const std::string& client) { m_Objects->ClientLeft(client); };
        m_Server = std::make_unique<platform::BusObjectServer>(kAxnFactoryPath, std::move(handlers));
        m_Objects =
            std::make_unique<AxnBusObjects>(m_Factory, AxnBusObjects::Actions{[this] { m_Server->ReleaseName(); },
                                                                              [this](const std::string& client) {
                                                                                  m_Server->WatchClient(client);
                                                                                  m_Client = client;
                                                                              }});
        ASSERT_TRUE(m_Server->Connect(s_Bus->Address()));
        std::string error;
        ASSERT_TRUE(m_Server->RequestName(m_Entry.classId, error)) << error;
    }
    void StopServer() {
        m_Objects.reset();
        m_Server.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Runs `work` on a client thread while this thread serves the bus.
    template <class F>
    void OnClient(F work) {
        std::atomic<bool> done{false};
        std::thread client([&] {
            work();
            done = true;
        });
        EXPECT_TRUE(testing_support::ServeUntil([&] { return done.load(); }, std::chrono::seconds(120)));
        client.join();
    }
    IQuorvia_KV* Create() {
        void* object = nullptr;
        HRESULT hr = E_UNEXPECTED;
        OnClient([&] { hr = QuorviaKvCreateInstance(nullptr, IID_IQuorvia_KV, &object); });
        EXPECT_EQ(hr, S_OK);
        return static_cast<IQuorvia_KV*>(object);
    }
    void Release(IQuorvia_KV* object) {
        OnClient([&] { object->Release(); });
        EXPECT_TRUE(
            testing_support::ServeUntil([] { return g_LiveAutomationObjects.load() == 0; }, std::chrono::seconds(120)));
    }

    static testing_support::TestTempDir* s_Dir;
    static testing_support::PrivateSessionBus* s_Bus;
    ClassTableEntry m_Entry{"org.quorvia_kv.Quorvex", nullptr, "test", "Test.1", "Test"};
    CFactory* m_Factory = nullptr;
    std::unique_ptr<platform::BusObjectServer> m_Server;
    std::unique_ptr<AxnBusObjects> m_Objects;
    std::string m_Client;
};

testing_support::TestTempDir* QuorviaKvTransportTest::s_Dir = nullptr;
testing_support::PrivateSessionBus* QuorviaKvTransportTest::s_Bus = nullptr;

}  // namespace

TEST_F(QuorviaKvTransportTest, EveryMethodCarriesItsValuesExactlyBothWays) {
    IQuorvia_KV* object = Create();
    ASSERT_NE(object, nullptr);
    ASSERT_NE(g_Echo, nullptr);
    for (const HRESULT result : {S_OK, HRESULT(1), E_FAIL, HRESULT(0x7FFFFFFF)}) {
        g_Echo->calls.clear();
        g_Echo->result = result;
        g_Echo->integers = {-7};
        g_Echo->floats = {1.4e-45f};
        g_Echo->texts = {"Z\xC3\xBCrich/\xC3\x9F.wav"};
        g_Echo->arrays = {{0.1f, -0.0f, FLT_MAX}};
        std::vector<Sent> sent;
        OnClient([&] {
            int position = 0;
#define QUORVIA_KV_METHOD(pos, name, parameterCount, ...) \
    position = pos;                                       \
    sent.push_back({});                                   \
    sent.back().hr = CallWithValues(object, &IQuorvia_KV::name, position, sent.back().outs);
#include "automation/QuorviaKvMethods.def"
#undef QUORVIA_KV_METHOD
        });
        ASSERT_EQ(sent.size(), 180u);
        ASSERT_EQ(g_Echo->calls.size(), 180u);
        // What each method was sent, in interface order.
        std::vector<std::vector<BusValue>> expected;
#define QUORVIA_KV_METHOD(pos, name, parameterCount, ...) expected.push_back(InValues(&IQuorvia_KV::name, pos));
#include "automation/QuorviaKvMethods.def"
#undef QUORVIA_KV_METHOD
        for (std::size_t m = 0; m < sent.size(); ++m) {
            const std::string name = AxnMethods()[m].name;
            const Sent& s = sent[m];
            EXPECT_EQ(s.hr, result) << name;
            EXPECT_EQ(g_Echo->calls[m].position, int(m + 1));
            const std::vector<BusValue>& got = g_Echo->calls[m].in;
            ASSERT_EQ(got.size(), expected[m].size()) << name;
            for (std::size_t i = 0; i < got.size(); ++i) {
                if (const double* d = std::get_if<double>(&expected[m][i])) {
                    // bit-exact, the sign of zero included
                    EXPECT_EQ(std::memcmp(d, &std::get<double>(got[i]), sizeof(double)), 0) << name << " " << i;
                } else {
                    EXPECT_EQ(got[i], expected[m][i]) << name << " " << i;
                }
            }
            for (int32_t v : s.outs.integers) EXPECT_EQ(v, -7) << name;
            for (float v : s.outs.floats) EXPECT_EQ(v, 1.4e-45f) << name;
            for (const std::string& v : s.outs.texts) EXPECT_EQ(v, "Z\xC3\xBCrich/\xC3\x9F.wav") << name;
            for (QuorviaKvArray* a : s.outs.arrays) {
                if (result != S_OK) {
                    EXPECT_EQ(a, nullptr) << name;
                    continue;
                }
                ASSERT_NE(a, nullptr) << name;
                EXPECT_EQ(a->lowerBound, 0);
                ASSERT_EQ(a->count, 3);
                EXPECT_EQ(a->data[0], 0.1f);
                EXPECT_TRUE(std::signbit(a->data[1]));
                EXPECT_EQ(a->data[2], FLT_MAX);
                QuorviaKvArrayDestroy(a);
            }
        }
    }
    Release(object);
}

TEST_F(QuorviaKvTransportTest, ArraysOfAnyLengthArriveWhole) {
    IQuorvia_KV* object = Create();
    ASSERT_NE(object, nullptr);
    std::vector<float> large(1000000);
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = float(i) * 0.5f - 1000.0f;
    for (const std::vector<float>& values : {std::vector<float>{}, std::vector<float>{-0.25f}, large}) {
        g_Echo->arrays = {values};
        QuorviaKvArray* times = nullptr;
        QuorviaKvArray* samples = nullptr;
        HRESULT hr = E_UNEXPECTED;
        OnClient([&] { hr = object->GetWaveData(0, &times, &samples); });
        ASSERT_EQ(hr, S_OK);
        ASSERT_NE(times, nullptr);
        ASSERT_NE(samples, nullptr);
        ASSERT_EQ(samples->count, int32_t(values.size()));
        EXPECT_EQ(samples->lowerBound, 0);
        if (!values.empty()) {
            EXPECT_EQ(std::memcmp(samples->data, values.data(), values.size() * sizeof(float)), 0);
        }
        QuorviaKvArrayDestroy(times);
        QuorviaKvArrayDestroy(samples);
    }
    Release(object);
}

TEST_F(QuorviaKvTransportTest, RefusalsOfTheLibraryMakeNoCall) {
    IQuorvia_KV* object = Create();
    ASSERT_NE(object, nullptr);
    g_Echo->calls.clear();
    HRESULT text = S_OK, nullText = S_OK, nullOut = S_OK, overlay = E_FAIL, query = S_OK, outer = S_OK;
    void* other = &text;
    void* made = &text;
    int aggregate = 0;
    OnClient([&] {
        text = object->OpenWaveFile("caf\xE9.wav");  // Latin-1 bytes are no UTF-8
        nullText = object->OpenWaveFile(nullptr);
        nullOut = object->GetFFTCount(nullptr);
        overlay = object->StoreOverlay(0, 1, 0, nullptr);  // a null name is an empty one
        query = object->QueryInterface("org.x.Other", &other);
        outer = QuorviaKvCreateInstance(&aggregate, IID_IQuorvia_KV, &made);
    });
    EXPECT_EQ(text, E_INVALIDARG);
    EXPECT_EQ(nullText, E_INVALIDARG);
    EXPECT_EQ(nullOut, E_INVALIDARG);
    EXPECT_EQ(query, E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(outer, CLASS_E_NOAGGREGATION);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(overlay, S_OK);
    ASSERT_EQ(g_Echo->calls.size(), 1u);
    EXPECT_EQ(g_Echo->calls[0].position, 142);
    EXPECT_EQ(std::get<std::string>(g_Echo->calls[0].in.at(3)), "");
    Release(object);
}

TEST_F(QuorviaKvTransportTest, TwoThreadsShareOneObject) {
    IQuorvia_KV* object = Create();
    ASSERT_NE(object, nullptr);
    g_Echo->integers = {5};
    std::atomic<int> failures{0};
    OnClient([&] {
        auto work = [&](bool setter) {
            for (int i = 0; i < 100; ++i) {
                int32_t count = 0;
                const HRESULT hr = setter ? object->SetMode(1) : object->GetFFTCount(&count);
                if (hr != S_OK || (!setter && count != 5)) ++failures;
            }
        };
        std::thread other(work, true);
        work(false);
        other.join();
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(g_Echo->calls.size(), 200u);
    Release(object);
}

TEST_F(QuorviaKvTransportTest, FailuresOfTheBusBecomeResults) {
    IQuorvia_KV* object = Create();
    ASSERT_NE(object, nullptr);
    // The analyzer dropped the object (its client seemed gone): the object is disconnected.
    m_Objects->ClientLeft(m_Client);
    HRESULT hr = S_OK;
    OnClient([&] { hr = object->Run(); });
    EXPECT_EQ(hr, RPC_E_DISCONNECTED);
    OnClient([&] { object->Release(); });

    // A second client of a bound analyzer that gave up its name finds no analyzer registered.
    void* second = nullptr;
    OnClient([&] { hr = QuorviaKvCreateInstance(nullptr, IID_IQuorvia_KV, &second); });
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(second, nullptr);

    // The analyzer gone while an object is held: the server is unavailable, at once.
    StopServer();
    StartServer();
    object = Create();
    ASSERT_NE(object, nullptr);
    StopServer();
    OnClient([&] { hr = object->Run(); });
    EXPECT_EQ(hr, RPC_S_SERVER_UNAVAILABLE);
    OnClient([&] { object->Release(); });
    StartServer();
}
