// The client library against an automation object on a private session bus that records what
// reaches it and answers what the test gives it: every method's values both ways, exactly;
// arrays; refusals made before any call; the bus's failures as results; two threads at once.
// The object lives in a server process of its own (tests/automation/client/echo), so that this
// process holds the client library's connection only, as a client program does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>

#include "automation/AxnDispatch.h"
#include "automation/client/IQuorvia_KV.h"
#include "automation/client/echo/EchoLines.h"
#include "support/PrivateSessionBus.h"
#include "support/TestTempDir.h"

extern char** environ;

using namespace quorvia_kv;
using platform::BusValue;

namespace {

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

// A method called with the out at `nullAt` null and every other argument given.
template <class T>
constexpr bool kIsOut = std::is_pointer_v<T> && !std::is_same_v<T, const char*>;
template <class T>
T Passed(Arg<T>& a, bool) {
    return a.Get();
}
const char* Passed(Arg<const char*>& a, bool) { return a.Get(); }
template <class T>
T* Passed(Arg<T*>& a, bool null) {
    return null ? nullptr : a.Get();
}
template <class... A, std::size_t... I>
HRESULT CallWithOutNull(IQuorvia_KV* object, HRESULT (IQuorvia_KV::*method)(A...), [[maybe_unused]] int position,
                        std::size_t nullAt,
                        std::index_sequence<I...>) {
    std::tuple<Arg<A>...> args{Arg<A>(position)...};
    const HRESULT hr = (object->*method)(Passed(std::get<I>(args), I == nullAt)...);
    Outs discarded;
    (Collect(std::get<I>(args), discarded), ...);
    for (QuorviaKvArray* a : discarded.arrays) QuorviaKvArrayDestroy(a);
    return hr;
}
// The results of calling the method once for each of its outs left null; how many outs it has.
template <class... A>
std::vector<HRESULT> CallsWithEachOutNull(IQuorvia_KV* object, HRESULT (IQuorvia_KV::*method)(A...), int position) {
    std::vector<HRESULT> results;
    const bool outs[] = {kIsOut<A>..., false};
    for (std::size_t k = 0; k < sizeof...(A); ++k)
        if (outs[k]) results.push_back(CallWithOutNull(object, method, position, k, std::index_sequence_for<A...>{}));
    return results;
}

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

// The echo server's process, started with an argument vector, its standard input and output
// piped to the test. Ended by its pid (SIGTERM, which it takes as the end; SIGKILL only when it
// has not ended after a generous wait) and waited for.
class EchoServerProcess {
public:
    explicit EchoServerProcess(const std::string& busAddress) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string program = QUORVEX_AXN_ECHO_SERVER, address = busAddress;
        char* argv[] = {program.data(), address.data(), nullptr};
        if (posix_spawn(&m_Pid, argv[0], &actions, nullptr, argv, environ) != 0) m_Pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_ToServer = in[1];
        m_FromServer = out[0];
        if (m_Pid != 0) m_Greeting = ReadLine();
    }
    ~EchoServerProcess() { End(); }
    EchoServerProcess(const EchoServerProcess&) = delete;
    EchoServerProcess& operator=(const EchoServerProcess&) = delete;

    // Whether it serves the factory under the analyzer's name; else its first line says why.
    bool Ready() const { return m_Greeting == "ready"; }
    const std::string& Greeting() const { return m_Greeting; }

    // Sends one command and gives the server's answer ("" when none came).
    std::string Ask(const std::string& command) {
        const std::string line = command + "\n";
        for (std::size_t at = 0; at < line.size();) {
            const ssize_t n = ::write(m_ToServer, line.data() + at, line.size() - at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return "";
            at += std::size_t(n);
        }
        return ReadLine();
    }

    // Ends it; its exit status (0: it ended as asked, with no sanitizer report), or -1.
    int End() {
        if (m_Pid != 0) {
            ::kill(m_Pid, SIGTERM);
            int status = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            pid_t ended = 0;
            while ((ended = ::waitpid(m_Pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (ended == 0) {
                ::kill(m_Pid, SIGKILL);
                while (::waitpid(m_Pid, &status, 0) < 0 && errno == EINTR) {}
            }
            m_Status = ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            m_Pid = 0;
        }
        for (int* fd : {&m_ToServer, &m_FromServer}) {
            if (*fd >= 0) ::close(*fd);
            *fd = -1;
        }
        return m_Status;
    }

private:
    // The next line of its output, waited for up to a generous deadline (the machine may be
    // loaded); "" at its end or when none came.
    std::string ReadLine() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        std::size_t end;
        while ((end = m_Read.find('\n')) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return "";
            pollfd fd{m_FromServer, POLLIN, 0};
            if (::poll(&fd, 1, 100) <= 0) continue;
            char buffer[1 << 16];
            const ssize_t n = ::read(m_FromServer, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return "";
            m_Read.append(buffer, std::size_t(n));
        }
        std::string line = m_Read.substr(0, end);
        m_Read.erase(0, end + 1);
        return line;
    }

    pid_t m_Pid = 0;
    int m_ToServer = -1;
    int m_FromServer = -1;
    std::string m_Read;
    std::string m_Greeting;  // its first line
    int m_Status = -1;
};

// A call the echo object recorded: its method's position and the values it was sent.
struct EchoCall {
    int position;
    std::vector<BusValue> in;
};

std::string FloatsCommand(const std::vector<float>& values) {
    std::string command = "floats";
    for (float v : values) command += " " + axn_echo::Hex(&v, sizeof v);
    return command;
}
std::string TextsCommand(const std::vector<std::string>& texts) {
    std::string command = "texts";
    for (const std::string& t : texts) command += " " + axn_echo::ValueToken(t);
    return command;
}
std::string ArraysCommand(const std::vector<std::vector<float>>& arrays) {
    std::string command = "arrays";
    for (const std::vector<float>& a : arrays) command += " a" + axn_echo::Hex(a.data(), a.size() * sizeof(float));
    return command;
}

class QuorviaKvTransportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A server that has died answers writes to its pipe with EPIPE, not with the signal.
        ::signal(SIGPIPE, SIG_IGN);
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
        m_Echo = std::make_unique<EchoServerProcess>(s_Bus->Address());
        ASSERT_TRUE(m_Echo->Ready()) << m_Echo->Greeting();
    }
    void TearDown() override {
        // The server stopped and its factory released, no automation object is left.
        EXPECT_EQ(m_Echo->Ask("finish"), "0");
        EXPECT_EQ(m_Echo->End(), 0) << "the echo server did not end cleanly (see its report above)";
    }
    // Gives the echo server a command that answers "ok".
    void Tell(const std::string& command) { EXPECT_EQ(m_Echo->Ask(command), "ok") << command.substr(0, 60); }
    std::vector<EchoCall> Calls() {
        std::vector<EchoCall> calls;
        const std::string line = m_Echo->Ask("calls");
        for (std::string_view token : axn_echo::Tokens(line)) {
            if (token[0] == 'c') {
                calls.push_back({std::atoi(std::string(token.substr(1)).c_str()), {}});
                continue;
            }
            BusValue value;
            EXPECT_TRUE(!calls.empty() && axn_echo::TokenValue(token, value)) << token;
            if (!calls.empty()) calls.back().in.push_back(value);
        }
        return calls;
    }
    IQuorvia_KV* Create() {
        void* object = nullptr;
        const HRESULT hr = QuorviaKvCreateInstance(nullptr, IID_IQuorvia_KV, &object);
        EXPECT_EQ(hr, S_OK);
        return static_cast<IQuorvia_KV*>(object);
    }
    // Releases the client's last reference and waits for the server to free the object.
    void Release(IQuorvia_KV* object) {
        object->Release();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (m_Echo->Ask("live") != "0" && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(m_Echo->Ask("live"), "0");
    }

    static testing_support::TestTempDir* s_Dir;
    static testing_support::PrivateSessionBus* s_Bus;
    std::unique_ptr<EchoServerProcess> m_Echo;
};

testing_support::TestTempDir* QuorviaKvTransportTest::s_Dir = nullptr;
testing_support::PrivateSessionBus* QuorviaKvTransportTest::s_Bus = nullptr;

}  // namespace

TEST_F(QuorviaKvTransportTest, EveryMethodCarriesItsValuesExactlyBothWays) {
    IQuorvia_KV* object = Create();
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(m_Echo->Ask("made"), "1");
    for (const HRESULT result : {S_OK, HRESULT(1), E_FAIL, HRESULT(0x7FFFFFFF)}) {
        Tell("clear");
        Tell("result " + std::to_string(result));
        Tell("integers -7");
        Tell(FloatsCommand({1.4e-45f}));
        Tell(TextsCommand({"Z\xC3\xBCrich/\xC3\x9F.wav"}));
        Tell(ArraysCommand({{0.1f, -0.0f, FLT_MAX}}));
        std::vector<Sent> sent;
        int position = 0;
#define QUORVIA_KV_METHOD(pos, name, parameterCount, ...) \
    position = pos;                                       \
    sent.push_back({});                                   \
    sent.back().hr = CallWithValues(object, &IQuorvia_KV::name, position, sent.back().outs);
#include "automation/QuorviaKvMethods.def"
#undef QUORVIA_KV_METHOD
        ASSERT_EQ(sent.size(), 180u);
        const std::vector<EchoCall> calls = Calls();
        ASSERT_EQ(calls.size(), 180u);
        // What each method was sent, in interface order.
        std::vector<std::vector<BusValue>> expected;
#define QUORVIA_KV_METHOD(pos, name, parameterCount, ...) expected.push_back(InValues(&IQuorvia_KV::name, pos));
#include "automation/QuorviaKvMethods.def"
#undef QUORVIA_KV_METHOD
        for (std::size_t m = 0; m < sent.size(); ++m) {
            const std::string name = AxnMethods()[m].name;
            const Sent& s = sent[m];
            EXPECT_EQ(s.hr, result) << name;
            EXPECT_EQ(calls[m].position, int(m + 1));
            const std::vector<BusValue>& got = calls[m].in;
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
        Tell(ArraysCommand({values}));
        QuorviaKvArray* times = nullptr;
        QuorviaKvArray* samples = nullptr;
        const HRESULT hr = object->GetWaveData(0, &times, &samples);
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

// Every out of every method, arrays among them, left null: refused before anything is written or
// sent, whatever the others are.
TEST_F(QuorviaKvTransportTest, ANullOutOfAnyMethodIsRefusedWithoutACall) {
    IQuorvia_KV* object = Create();
    ASSERT_NE(object, nullptr);
    Tell("clear");
    std::size_t refusals = 0;
#define QUORVIA_KV_METHOD(pos, name, parameterCount, ...)                                       \
    for (const HRESULT hr : CallsWithEachOutNull(object, &IQuorvia_KV::name, pos)) {            \
        EXPECT_EQ(hr, E_INVALIDARG) << #name;                                                  \
        ++refusals;                                                                            \
    }
#include "automation/QuorviaKvMethods.def"
#undef QUORVIA_KV_METHOD
    EXPECT_EQ(refusals, 83u);  // every out of the interface
    QuorviaKvArray* amplitudes = nullptr;
    EXPECT_EQ(object->GetSpectrum(0, nullptr, &amplitudes), E_INVALIDARG);
    EXPECT_EQ(amplitudes, nullptr);
    EXPECT_TRUE(Calls().empty());
    Release(object);
}

TEST_F(QuorviaKvTransportTest, RefusalsOfTheLibraryMakeNoCall) {
    IQuorvia_KV* object = Create();
    ASSERT_NE(object, nullptr);
    Tell("clear");
    void* other = &object;
    void* made = &object;
    int aggregate = 0;
    const HRESULT text = object->OpenWaveFile("caf\xE9.wav");  // Latin-1 bytes are no UTF-8
    const HRESULT nullText = object->OpenWaveFile(nullptr);
    const HRESULT nullOut = object->GetFFTCount(nullptr);
    const HRESULT overlay = object->StoreOverlay(0, 1, 0, nullptr);  // a null name is an empty one
    const HRESULT query = object->QueryInterface("org.x.Other", &other);
    const HRESULT outer = QuorviaKvCreateInstance(&aggregate, IID_IQuorvia_KV, &made);
    EXPECT_EQ(text, E_INVALIDARG);
    EXPECT_EQ(nullText, E_INVALIDARG);
    EXPECT_EQ(nullOut, E_INVALIDARG);
    EXPECT_EQ(query, E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(outer, CLASS_E_NOAGGREGATION);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(overlay, S_OK);
    const std::vector<EchoCall> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].position, 142);
    EXPECT_EQ(std::get<std::string>(calls[0].in.at(3)), "");
    Release(object);
}

TEST_F(QuorviaKvTransportTest, TwoThreadsShareOneObject) {
    IQuorvia_KV* object = Create();
    ASSERT_NE(object, nullptr);
    Tell("integers 5");
    std::atomic<int> failures{0};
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
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(Calls().size(), 200u);
    Release(object);
}

TEST_F(QuorviaKvTransportTest, FailuresOfTheBusBecomeResults) {
    IQuorvia_KV* object = Create();
    ASSERT_NE(object, nullptr);
    // The analyzer dropped the object (its client seemed gone): the object is disconnected.
    Tell("drop-client");
    HRESULT hr = object->Run();
    EXPECT_EQ(hr, RPC_E_DISCONNECTED);
    object->Release();

    // A second client of a bound analyzer that gave up its name finds no analyzer registered.
    void* second = nullptr;
    hr = QuorviaKvCreateInstance(nullptr, IID_IQuorvia_KV, &second);
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(second, nullptr);

    // The analyzer gone while an object is held: the server is unavailable, at once.
    Tell("stop");
    Tell("start");
    object = Create();
    ASSERT_NE(object, nullptr);
    Tell("stop");
    hr = object->Run();
    EXPECT_EQ(hr, RPC_S_SERVER_UNAVAILABLE);
    object->Release();
    Tell("start");
}
