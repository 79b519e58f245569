// The topic server on a session bus of the test's own, with a handler of the test: the bus name
// of a label, texts up to the largest a bus message carries and one too large, the texts of
// replies one after another, and a server deleted by its own handler. The clients are gdbus and
// Python's bus module, run while this thread serves the bus.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ipc/BusTopicServer.h"
#include "platform/ipc/SessionBusAccess.h"
#include "support/ChildProcess.h"
#include "support/CoreTestApp.h"
#include "support/PrivateSessionBus.h"
#include "support/ServeUntil.h"
#include "support/TestTempDir.h"

namespace {

using platform::BusTopicServer;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

using platform::TopicAnswer;
using platform::TopicTransaction;
using platform::TopicTransactionType;

TEST(TopicServiceBusName, KeepsLowerCaseLettersAndDigitsAndWritesEveryOtherByteInHex) {
    EXPECT_EQ(platform::TopicServiceBusName("Quorvex"), "org.quorvia_kv.Quorvex.Dde.quorvex");
    EXPECT_EQ(platform::TopicServiceBusName("Lab 2"), "org.quorvia_kv.Quorvex.Dde.lab_202");
    EXPECT_EQ(platform::TopicServiceBusName("2nd"), "org.quorvia_kv.Quorvex.Dde._32nd");
    EXPECT_EQ(platform::TopicServiceBusName("a_b.c-d"), "org.quorvia_kv.Quorvex.Dde.a_5fb_2ec_2dd");
    EXPECT_EQ(platform::TopicServiceBusName("\xc3\xa9"), "org.quorvia_kv.Quorvex.Dde._c3_a9");
    // Distinct labels stay distinct names.
    EXPECT_NE(platform::TopicServiceBusName("a_20"), platform::TopicServiceBusName("a "));
}

class BusTopicServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::CoreTestApp();
        bus =
            std::make_unique<testing_support::PrivateSessionBus>(dir.File("bus"), std::map<std::string, std::string>{});
        ASSERT_TRUE(bus->Running());
    }
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // gdbus's call of a topic method: its exit status, its output in `text`.
    int Call(const std::string& method, const std::vector<std::string>& arguments, std::string* text) {
        std::vector<std::string> call = {"/usr/bin/gdbus",
                                         "call",
                                         "--session",
                                         "--dest",
                                         platform::TopicServiceBusName("test"),
                                         "--object-path",
                                         "/org/quorvia_kv/Quorvex/Dde/Data",
                                         "--method",
                                         std::string(platform::kTopicInterface) + "." + method};
        call.insert(call.end(), arguments.begin(), arguments.end());
        const std::string out = dir.File("gdbus.txt");
        testing_support::ChildProcess client(call, {{"DBUS_SESSION_BUS_ADDRESS", bus->Address()}}, out, out);
        EXPECT_TRUE(testing_support::ServeUntil([&] { return !client.Running(); }, std::chrono::seconds(120)));
        const int status = client.Wait();
        std::ifstream in(out);
        std::stringstream all;
        all << in.rdbuf();
        *text = all.str();
        return status;
    }
    // A server that accepts every topic and answers with `answer`.
    std::unique_ptr<BusTopicServer> Serve(std::function<TopicAnswer(const TopicTransaction&)> answer) {
        auto server = std::make_unique<BusTopicServer>(
            [answer](const TopicTransaction& t) {
                if (t.type == TopicTransactionType::Connect) {
                    TopicAnswer yes;
                    yes.code = 1;
                    return yes;
                }
                return answer(t);
            },
            nullptr);
        EXPECT_TRUE(server->Connect(bus->Address()));
        std::string error;
        EXPECT_TRUE(server->RegisterService("test", error)) << error;
        return server;
    }

    // A client of another program (Python's bus module) asks for each of `items` in turn and
    // writes the bytes of each reply, or "error " and the name of an error reply, to Reply(i).
    // Whether it ran through.
    bool AskInTurn(const std::vector<std::string>& items) {
        const std::string script =
            "import sys, dbus, dbus.bus\n"
            "bus = dbus.bus.BusConnection(sys.argv[1])\n"
            "topic = dbus.Interface(bus.get_object(sys.argv[2], '/org/quorvia_kv/Quorvex/Dde/Data', "
            "introspect=False),\n"
            "                       'org.quorvia_kv.Quorvex.Dde')\n"
            "for i, item in enumerate(sys.argv[4:]):\n"
            "    try:\n"
            "        reply = topic.Request(item, timeout=600).encode('utf-8')\n"
            "    except dbus.DBusException as e:\n"
            "        reply = ('error ' + e.get_dbus_name()).encode('utf-8')\n"
            "    with open(sys.argv[3] + str(i), 'wb') as out:\n"
            "        out.write(reply)\n";
        std::vector<std::string> call = {
            "/usr/bin/python3", "-c", script, bus->Address(), platform::TopicServiceBusName("test"),
            dir.File("reply.")};
        call.insert(call.end(), items.begin(), items.end());
        testing_support::ChildProcess client(call, {}, dir.File("client.txt"), dir.File("client.txt"));
        if (!testing_support::ServeUntil([&] { return !client.Running(); }, std::chrono::seconds(600))) return false;
        const int status = client.Wait();
        EXPECT_EQ(status, 0) << ReadFile(dir.File("client.txt"));
        return status == 0;
    }
    std::string Reply(std::size_t i) { return ReadFile(dir.File("reply." + std::to_string(i))); }

    testing_support::TestTempDir dir;
    std::unique_ptr<testing_support::PrivateSessionBus> bus;
};

TEST_F(BusTopicServerTest, ATextTooLargeForABusMessageIsRefusedAndTheConnectionGoesOn) {
    bool large = true;
    auto server = Serve([&](const TopicTransaction& t) {
        TopicAnswer answer;
        if (t.type == TopicTransactionType::Request)
            answer.text = large ? std::string(platform::kBusMessageLimit, 'x') : "small";
        return answer;
    });
    std::string text;
    EXPECT_NE(Call("Request", {"Spectrum"}, &text), 0);
    EXPECT_NE(text.find("org.quorvia_kv.Quorvex.Dde.Error.TooLarge"), std::string::npos) << text;
    large = false;
    EXPECT_EQ(Call("Request", {"Spectrum"}, &text), 0) << text;
    EXPECT_EQ(text, "('small',)\n");
}

// A client of another program (Python's bus module) asks for each item in turn and keeps the
// bytes of each reply: each is the answer's text up to its first zero, as UTF-8, whatever text
// came before it (a long table before a short text, letters beyond ASCII, bytes that are no
// UTF-8, which go as replacement characters).
TEST_F(BusTopicServerTest, EachReplyCarriesItsOwnTextWhateverWasSentBefore) {
    std::string table;
    for (int bin = 0; bin < 30000; ++bin)
        table += std::to_string(bin * 1.46484375) + "\t-" + std::to_string(bin % 113) + ".125000\n";
    const std::map<std::string, std::string> answers = {
        {"table", table},
        {"short", "0.000000\t-12.500000\n"},
        {"letters", "\xc3\x9c" "berlast bei 5 \xc2\xb5s"},
        {"bad", "bad \xff bytes \xc3"},
        {"zero", std::string("before\0after", 12)},
        {"empty", ""},
    };
    auto server = Serve([&](const TopicTransaction& t) {
        TopicAnswer answer;
        if (t.type == TopicTransactionType::Request) answer.text = answers.at(t.item);
        return answer;
    });
    const std::vector<std::string> asked = {"table", "short", "letters", "table", "bad", "zero", "empty", "table"};
    ASSERT_TRUE(AskInTurn(asked));
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const std::string& text = answers.at(asked[i]);
        const std::string cut = text.substr(0, text.find('\0'));
        const QByteArray expected = QString::fromUtf8(cut.data(), qsizetype(cut.size())).toUtf8();
        EXPECT_EQ(Reply(i), expected.toStdString()) << asked[i];
    }
}

// A table of `bytes` bytes, lines of numbers that differ from one line to the next, so that a
// byte lost, doubled or moved anywhere shows.
std::string TableOfSize(std::size_t bytes) {
    std::string text;
    text.reserve(bytes + 32);
    char line[32];
    for (unsigned k = 0; text.size() < bytes; ++k)
        text.append(line, std::size_t(std::snprintf(line, sizeof line, "%u\t-%u.%06u\n", k, k % 977, k % 1000003)));
    text.resize(bytes);
    return text;
}

// Texts of a megabyte and more reach a client of another program byte for byte, up to the
// largest a bus message carries beside its header; one byte more is refused by name, and the
// conversation goes on.
TEST_F(BusTopicServerTest, LargeTextsArriveWholeUpToTheLargestABusMessageCarries) {
    const std::size_t largest = platform::kBusMessageLimit - platform::kBusReplyHeaderRoom;
    struct Case {
        const char* item;
        std::size_t bytes;
        bool sent;
    };
    const Case cases[] = {
        {"megabyte", std::size_t(1) << 20, true},
        {"spectrum", 1120200, true},  // a stereo table of 65 536 bins
        {"largest", largest, true},
        {"one more", largest + 1, false},
        {"after", 1000, true},
    };
    std::map<std::string, std::string> answers;
    for (const Case& c : cases) answers[c.item] = TableOfSize(c.bytes);
    auto server = Serve([&](const TopicTransaction& t) {
        TopicAnswer answer;
        if (t.type == TopicTransactionType::Request) answer.text = answers.at(t.item);
        return answer;
    });
    std::vector<std::string> items;
    for (const Case& c : cases) items.push_back(c.item);
    ASSERT_TRUE(AskInTurn(items));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string reply = Reply(i);
        if (cases[i].sent) {
            // Compared here rather than through the macro, which would print a megabyte.
            EXPECT_EQ(reply.size(), cases[i].bytes) << cases[i].item;
            EXPECT_TRUE(reply == answers.at(cases[i].item)) << cases[i].item;
        } else {
            EXPECT_EQ(reply, "error org.quorvia_kv.Quorvex.Dde.Error.TooLarge") << cases[i].item;
        }
    }
}

TEST_F(BusTopicServerTest, AServerDeletedByItsOwnHandlerAnswersThatCallFirstAndThenLeavesTheBus) {
    std::unique_ptr<BusTopicServer> server;
    const std::string name = platform::TopicServiceBusName("test");
    server = Serve([&](const TopicTransaction& t) {
        TopicAnswer answer;
        if (t.type == TopicTransactionType::Execute) {
            server.reset();
            answer.code = platform::kTopicProcessed;
        }
        return answer;
    });
    std::string text;
    EXPECT_EQ(Call("Execute", {"'[Exit]'"}, &text), 0) << text;
    EXPECT_EQ(server, nullptr);
    EXPECT_TRUE(testing_support::ServeUntil(
        [&] { return bus->Call("NameHasOwner", {"string:" + name}).find("boolean false") != std::string::npos; },
        std::chrono::seconds(120)));
}

}  // namespace
