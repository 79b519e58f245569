#include "automation/DdeCallback.h"

#include "app/CMainFrame.h"
#include "automation/DdeCommandTable.h"
#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"

namespace {

using platform::TopicAnswer;
using platform::TopicTransactionType;

bool IsOurs(const CMainFrame& frame, const std::string& service) {
    return EqualIgnoringAsciiCase(service, FixedText(frame.m_DdeServer.ServiceName));
}

bool IsDataTopic(const std::string& topic) { return EqualIgnoringAsciiCase(topic, kDdeTopicName); }

}  // namespace

TopicAnswer DdeCallback(CMainFrame& frame, const platform::TopicTransaction& t) {
    DdeServerState& state = frame.m_DdeServer;
    TopicAnswer answer;
    switch (t.type) {
    case TopicTransactionType::Connect: answer.code = IsDataTopic(t.topic) && IsOurs(frame, t.service) ? 1 : 0; break;
    case TopicTransactionType::WildConnect: {
        const bool topic = t.topic.empty() || IsDataTopic(t.topic);
        const bool service = t.service.empty() || IsOurs(frame, t.service);
        if (topic && service) answer.pairs.emplace_back(std::string(FixedText(state.ServiceName)), kDdeTopicName);
        break;
    }
    case TopicTransactionType::ConnectConfirm:
        for (uint32_t& slot : state.Conversations) {
            if (slot == 0) {
                slot = t.conversation;
                break;
            }
        }
        break;
    case TopicTransactionType::Disconnect:
        for (uint32_t& slot : state.Conversations)
            if (slot == t.conversation) slot = 0;
        break;
    case TopicTransactionType::AdviseStart:
        answer.code = frame.IsDdeTopicItem(t.topic, t.item) ? 1 : 0;
        answer.unknownItem = answer.code == 0;
        break;
    case TopicTransactionType::AdviseStop: break;
    case TopicTransactionType::Request:
    case TopicTransactionType::AdviseRequest:
        if (frame.IsDdeTopicItem(t.topic, t.item)) {
            answer.text = frame.OnDdeRequest(frame.FindDdeItem(t.item));
        } else {
            answer.unknownItem = true;
        }
        break;
    case TopicTransactionType::Poke: answer.code = frame.OnDdePoke(t.data, t.item); break;
    case TopicTransactionType::Execute: {
        const std::vector<uint8_t>& bytes = t.data ? *t.data : std::vector<uint8_t>{};
        answer.code = frame.OnDdeExecute(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        break;
    }
    case TopicTransactionType::Error:
        // The bus is gone: told once, and the server is not started again until the next start.
        platform::ShowMessageBox("A critical DDE error has occured.", platform::kProductTitle,
                                 platform::MessageBoxIcon::Information);
        frame.StopDdeServer();
        break;
    }
    return answer;
}
