/*
 * Answers each transaction of the command bus by its type, filling one TopicAnswer from what the
 * analyzer reports. Connecting checks the service and topic names, requests and advise loops check
 * topic and item, and pokes and executed commands are handed to the analyzer, whose result becomes
 * the answer code. No state is kept here; conversations are noted in the analyzer.
 */
#include "automation/DdeCallback.h"

#include "automation/AnalyzerCommands.h"
#include "automation/DdeCommandTable.h"
#include "automation/DdeServerState.h"
#include "platform/core/MessageBoxService.h"

namespace {

using platform::TopicAnswer;
using platform::TopicTransactionType;

bool IsOurs(const AnalyzerCommands& analyzer, const std::string& service) {
    return EqualIgnoringAsciiCase(service, analyzer.DdeServiceName());
}

bool IsDataTopic(const std::string& topic) { return EqualIgnoringAsciiCase(topic, kDdeTopicName); }

}  // namespace

TopicAnswer DdeCallback(AnalyzerCommands& analyzer, const platform::TopicTransaction& t) {
    TopicAnswer answer;
    switch (t.type) {
    case TopicTransactionType::Connect:
        answer.code = IsDataTopic(t.topic) && IsOurs(analyzer, t.service) ? 1 : 0;
        break;
    case TopicTransactionType::WildConnect: {
        // An empty topic or service is a wildcard that matches ours. When both match, the one pair
        // offered carries our real names, so the client learns what it left open.
        const bool topic = t.topic.empty() || IsDataTopic(t.topic);
        const bool service = t.service.empty() || IsOurs(analyzer, t.service);
        if (topic && service) answer.pairs.emplace_back(analyzer.DdeServiceName(), kDdeTopicName);
        break;
    }
    case TopicTransactionType::ConnectConfirm: analyzer.NoteDdeConversation(t.conversation, true); break;
    case TopicTransactionType::Disconnect: analyzer.NoteDdeConversation(t.conversation, false); break;
    case TopicTransactionType::AdviseStart:
        // Refusing an advise loop sets unknownItem as well as code 0.
        answer.code = analyzer.IsDdeTopicItem(t.topic, t.item) ? 1 : 0;
        answer.unknownItem = answer.code == 0;
        break;
    case TopicTransactionType::AdviseStop: break;
    case TopicTransactionType::Request:
    // A client's single read and the refresh of an advise loop get their text the same way, so
    // both see the same value for an item.
    case TopicTransactionType::AdviseRequest:
        if (analyzer.IsDdeTopicItem(t.topic, t.item)) {
            answer.text = analyzer.OnDdeRequest(analyzer.FindDdeItem(t.item));
        } else {
            answer.unknownItem = true;
        }
        break;
    case TopicTransactionType::Poke: answer.code = analyzer.OnDdePoke(t.data, t.item); break;
    case TopicTransactionType::Execute: {
        // The conditional yields a temporary vector, a copy when there is data and an empty one
        // when there is none. Binding it to the reference keeps it alive to the end of this block,
        // which the string_view below needs because it points into those bytes. The view takes its
        // length from the vector, so the command text needs no closing zero.
        const std::vector<uint8_t>& bytes = t.data ? *t.data : std::vector<uint8_t>{};
        answer.code =
            analyzer.OnDdeExecute(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        break;
    }
    case TopicTransactionType::Error:
        // The bus is gone: told once, and the server is not started again until the next start.
        platform::ShowMessageBox("A critical DDE error has occured.", platform::kProductTitle,
                                 platform::MessageBoxIcon::Information);
        analyzer.StopDdeServer();
        break;
    }
    return answer;
}
