#pragma once
// The automation server's table of creatable classes: one entry, the analyzer's automation
// class. The factory and the registration cookie are filled when the class is offered on the bus.
#include <cstdint>

#include "automation/client/IQuorvia_KV.h"

class CFactory;

struct ClassTableEntry {
    const char* classId;  // the class's identifier: the analyzer's well-known bus name
    quorvia_kv::HRESULT (*create)(quorvia_kv::IQuorvia_KV** object);
    const char* description;
    const char* progId;
    const char* versionIndependentProgId;
    CFactory* factory = nullptr;
    uint32_t cookie = 0;
};

// The one entry. Its create function is CreateAutomationObject, bound by the program.
extern ClassTableEntry g_ClassTable[1];
