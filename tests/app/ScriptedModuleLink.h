#pragma once
// A module link for frame tests: a function table that answers as one connected, started
// Tormelin-200 whose registers and digital input lines the test sets. It installs itself as the
// process's table for its lifetime; make the frame (or reconnect its module) after it.
#include <cstdint>
#include <map>

#include "devicelink/client/TrevlinkFunctions.h"

class ScriptedModuleLink {
public:
    ScriptedModuleLink() {
        Current() = this;
        m_Table.EnumUSBHIDDevices = [](uint16_t, uint16_t, HidDeviceEntry*, uint32_t capacity) -> uint32_t {
            return capacity > 0 ? 1 : 0;
        };
        m_Table.InitializeHIDUSBPacket = [](const HidDeviceEntry*) { return 1; };
        m_Table.DestroyHIDUSBPacket = [] { return 1; };
        m_Table.GetProductNameStruct = [](ProductNameStruct* record) { *record = ProductNameStruct{}; };
        m_Table.WriteSPIEx = [](uint16_t, uint16_t, int, uint16_t, uint16_t, const uint8_t* data, uint32_t length,
                                uint8_t* reply, uint32_t replyLength) {
            if (length < 2 || replyLength < 4) return 0;
            const auto found = Current()->registers.find(data[1]);
            if (found == Current()->registers.end()) return 0;
            const uint32_t value = found->second;
            for (int i = 0; i < 4; ++i) reply[i] = static_cast<uint8_t>(value >> (8 * i));
            return 1;
        };
        m_Table.BootDevice = [](int) {};
        m_Table.SuspendDevice = [] {};
        m_Table.IsDeviceInitialized = [] { return 1; };
        m_Table.GetGPIOIn = [] { return Current()->digitalInputs; };
        m_Table.IsOnline = [] { return 1; };
        m_Table.SetPIN = [](uint16_t, uint16_t word) {
            Current()->configWord = word;
            return 1;
        };
        m_Table.GetPIN = [] { return Current()->configWord; };
        m_Table.SetGPIOOut = [](uint16_t) {};
        m_Table.GetLastError = []() -> uint32_t { return 0; };
        devicelink::SetTrevlinkFunctions(&m_Table, [](uint32_t) {});
    }
    ~ScriptedModuleLink() {
        devicelink::SetTrevlinkFunctions(nullptr);
        Current() = nullptr;
    }
    ScriptedModuleLink(const ScriptedModuleLink&) = delete;
    ScriptedModuleLink& operator=(const ScriptedModuleLink&) = delete;

    std::map<int, uint32_t> registers;  // register number: value; an absent one fails to read
    uint16_t digitalInputs = 0;         // bit 0: digital input line 0
    uint16_t configWord = 0;

private:
    static ScriptedModuleLink*& Current() {
        static ScriptedModuleLink* current = nullptr;
        return current;
    }

    devicelink::TrevlinkFunctions m_Table;
};
