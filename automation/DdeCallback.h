#pragma once
// The command server's one entry into the frame: every transaction of a client (and the loss of
// the bus) arrives here on the GUI thread and is answered for the topic "Data": connections to
// it only, its 153 items for requests and advise links, pokes, commands, and the conversation
// table kept in the frame's DdeServerState.
#include "platform/ipc/BusTopicServer.h"

class AnalyzerCommands;

platform::TopicAnswer DdeCallback(AnalyzerCommands& analyzer, const platform::TopicTransaction& transaction);
