// The automation server on a private session bus: the factory found by the analyzer's name, one
// client served, objects released by their client or with it, introspection, and a client's
// calls reaching the frame.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <fstream>
#include <map>
#include <sstream>

#include "app/DdeCommandFixture.h"
#include "automation/AutomationServer.h"
#include "automation/LiveAutomationObjects.h"
#include "automation/client/IQuorvia_KV.h"
#include "support/ChildProcess.h"
#include "support/FrameRecordsAccess.h"
#include "support/PrivateSessionBus.h"
#include "support/ServeUntil.h"

namespace {

// The Python script below spells this path out again, so the two must be changed together.
constexpr const char* kFactory = "/org/quorvia_kv/Quorvex";

class AutomationBusTest : public DdeCommandFixture {
protected:
    // The order is fixed: the base class comes first because the server is started on frame, and
    // the bus address must be in the environment before the server looks for a session bus. The
    // object count is reset so that the check in TearDown concerns this test alone.
    void SetUp() override {
        DdeCommandFixture::SetUp();
        g_LiveAutomationObjects = 0;
        bus = std::make_unique<testing_support::PrivateSessionBus>(dir.File("bus"),
                                                                   std::map<std::string, std::string>{}, false);
        ASSERT_TRUE(bus->Running());
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->Address().c_str(), 1);
        server = std::make_unique<AutomationServer>();
        ASSERT_TRUE(server->Start(frame.get()));
    }
    void TearDown() override {
        server.reset();
        // Objects handed to deleteLater are destroyed only when their event is delivered, and no
        // event loop runs here. Delivering those events by hand, after the server is gone, lets
        // the count below reach zero.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bus.reset();
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        EXPECT_EQ(g_LiveAutomationObjects, 0);
        DdeCommandFixture::TearDown();
    }
    // Runs a program to its end while this thread serves the bus; its output (stdout and stderr).
    std::string Run(const std::vector<std::string>& arguments, int* status = nullptr) {
        // Counting up first gives each client its own output file, so a second run does not
        // overwrite the first.
        const std::string out = dir.File("client" + std::to_string(++runs) + ".txt");
        testing_support::ChildProcess client(arguments, {{"DBUS_SESSION_BUS_ADDRESS", bus->Address()}}, out, out);
        // The client waits for answers that only this thread can give. Calling Wait straight away
        // would leave both waiting for each other, so the bus is served until the process has
        // ended.
        EXPECT_TRUE(testing_support::ServeUntil([&] { return !client.Running(); }, std::chrono::seconds(120)));
        const int code = client.Wait();
        if (status) *status = code;
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Each call is a process with its own connection, which leaves the bus as soon as the answer
    // is printed.
    std::string Gdbus(const std::string& method, const std::vector<std::string>& arguments) {
        std::vector<std::string> command = {"/usr/bin/gdbus", "call",   "--session", "--dest", "org.quorvia_kv.Quorvex",
                                            "--object-path",  kFactory, "--method",  method};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return Run(command);
    }
    // A Python client on one connection that makes an object (`obj`, at the analyzer's unique name,
    // since the well-known name is given up) and runs `body`.
    std::string Python(const std::string& body) {
        // Run has not counted up yet, so runs + 1 gives the script the number of its output:
        // client1.py writes to client1.txt.
        const std::string script = dir.File("client" + std::to_string(runs + 1) + ".py");
        // The stream is a temporary that is closed at the end of this statement, so the script is
        // complete on disk before Python starts.
        std::ofstream(script) << "import dbus\n"
                                 "bus = dbus.bus.BusConnection(__import__('os').environ['DBUS_SESSION_BUS_ADDRESS'])\n"
                                 "factory = bus.get_object('org.quorvia_kv.Quorvex', '/org/quorvia_kv/Quorvex')\n"
                                 "hr, path = factory.CreateInstance('org.quorvia_kv.Quorvex.IQuorvia_KV', "
                                 "dbus_interface='org.quorvia_kv.Quorvex.ClassFactory')\n"
                                 "print('created', int(hr), str(path))\n"
                                 "obj = bus.get_object(factory.bus_name, path)\n"
                              << body;
        return Run({QUORVEX_PYTHON3, script});
    }

    std::unique_ptr<testing_support::PrivateSessionBus> bus;
    std::unique_ptr<AutomationServer> server;
    int runs = 0;
};

TEST_F(AutomationBusTest, AClientOpensAWaveStepsBlocksReadsThePositionAndReleases) {
    // 48000 samples at 48000 Hz last one second, which is the 1.0 expected from GetTotalTime.
    WriteWave(WavePath("tone.wav"), wavetest::Format(48000, 1, 2), 48000);
    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    const std::string out = Python(
        "axn = dbus.Interface(obj, 'org.quorvia_kv.Quorvex.IQuorvia_KV')\n"
        "print('open', int(axn.OpenWaveFile('tone.wav')))\n"
        "print('step', int(axn.StepBlocks(3)))\n"
        "hr, sample = axn.GetCurrentSample()\n"
        "print('position', int(hr), int(sample))\n"
        "hr, seconds = axn.GetTotalTime()\n"
        "print('total', int(hr), float(seconds))\n"
        "print('fft', int(axn.SetFFTSize(48)))\n"
        "obj.Release(dbus_interface='org.quorvia_kv.Quorvex.IUnknown')\n"
        "print('released')\n");
    EXPECT_NE(out.find("created 0 /org/quorvia_kv/Quorvex/Axn/1"), std::string::npos) << out;
    EXPECT_NE(out.find("open 0"), std::string::npos) << out;
    EXPECT_NE(out.find("step 0"), std::string::npos) << out;
    ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_NE(out.find("position 0 " + std::to_string(RecordsOf(*frame).m_pWaveFile->m_Position)), std::string::npos)
        << out;
    // Without this, the comparison above would also hold if no block had been stepped and both
    // positions were 0.
    EXPECT_GT(RecordsOf(*frame).m_pWaveFile->m_Position, 0u);
    EXPECT_NE(out.find("total 0 1.0"), std::string::npos) << out;
    // The script prints the result as a signed decimal, hence the cast to int32_t before the text
    // is built. A size of 48 is answered with an error code and the call itself still succeeds.
    EXPECT_NE(out.find("fft " + std::to_string(int32_t(quorvia_kv::E_INVALIDARG))), std::string::npos) << out;
    EXPECT_NE(out.find("released"), std::string::npos) << out;
    EXPECT_EQ(g_LiveAutomationObjects, 0);
}

TEST_F(AutomationBusTest, OneClientIsServedAndItsObjectsGoWhenItLeaves) {
    // gdbus's connection makes an object and leaves the bus: the object goes with it.
    const std::string first =
        Gdbus("org.quorvia_kv.Quorvex.ClassFactory.CreateInstance", {"org.quorvia_kv.Quorvex.IQuorvia_KV"});
    EXPECT_NE(first.find("(0, objectpath '/org/quorvia_kv/Quorvex/Axn/1')"), std::string::npos) << first;
    // The client's departure reaches the server as a message of its own, possibly after the
    // process has ended, so the bus is served until the count drops.
    EXPECT_TRUE(
        testing_support::ServeUntil([] { return g_LiveAutomationObjects.load() == 0; }, std::chrono::seconds(120)));
    // The analyzer has given up its name: the next client finds no analyzer under it here.
    const std::string second =
        Gdbus("org.quorvia_kv.Quorvex.ClassFactory.CreateInstance", {"org.quorvia_kv.Quorvex.IQuorvia_KV"});
    EXPECT_NE(second.find("ServiceUnknown"), std::string::npos) << second;
}

TEST_F(AutomationBusTest, IntrospectionShowsTheFactory) {
    const std::string xml = Run(
        {"/usr/bin/gdbus", "introspect", "--session", "--dest", "org.quorvia_kv.Quorvex", "--object-path", kFactory});
    EXPECT_NE(xml.find("interface org.quorvia_kv.Quorvex.ClassFactory"), std::string::npos) << xml;
    // The two spaces after "in" belong to the column layout of gdbus's output and must stay as
    // they are.
    EXPECT_NE(xml.find("CreateInstance(in  s iid"), std::string::npos) << xml;
    EXPECT_NE(xml.find("LockServer(in  b lock"), std::string::npos) << xml;
}

}  // namespace
