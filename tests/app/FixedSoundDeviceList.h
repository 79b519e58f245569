/*
 * Answers name-to-index and index-to-name lookups from two in-memory tables, inputs and outputs,
 * each with one list for kind 0 and one for kind 1. The four overrides hand their table to two
 * static helpers, so both directions follow the same rules. Constructing the object installs it
 * through SetSoundDeviceList, and destroying it puts back what that call returned.
 */
#pragma once
// A fixed list of sound devices per driver kind, installed for the life of the object.
#include <strings.h>

#include <string>
#include <string_view>
#include <vector>

#include "audio/SoundDeviceList.h"

class FixedSoundDeviceList : public SoundDeviceList {
public:
    FixedSoundDeviceList() { m_Previous = SetSoundDeviceList(this); }
    ~FixedSoundDeviceList() override { SetSoundDeviceList(m_Previous); }

    std::vector<std::string> inputs[2] = {{"Built-in Audio", "USB Audio CODEC", "Tormelin-200"},
                                          {"jack server default"}};
    std::vector<std::string> outputs[2] = {{"Built-in Audio", "HDMI Output"}, {"jack server default"}};

    int FindInputDeviceIndex(std::string_view name, int kind) override { return Find(inputs, name, kind); }
    int FindOutputDeviceIndex(std::string_view name, int kind) override { return Find(outputs, name, kind); }
    std::string GetInputDeviceName(int index, int kind) override { return Name(inputs, index, kind); }
    std::string GetOutputDeviceName(int index, int kind) override { return Name(outputs, index, kind); }

private:
    static int Find(const std::vector<std::string> (&lists)[2], std::string_view name, int kind) {
        if (kind < 0 || kind > 1) return -1;
        const auto& list = lists[kind];
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Equal length plus a comparison without case makes this a whole-name match: among the
            // inputs of kind 0, "usb audio codec" gives 1 and "USB" gives -1.
            if (list[i].size() == name.size() && strncasecmp(list[i].c_str(), std::string(name).c_str(), 256) == 0)
                return static_cast<int>(i);
        }
        return -1;
    }
    static std::string Name(const std::vector<std::string> (&lists)[2], int index, int kind) {
        if (kind < 0 || kind > 1 || index < 0 || index >= static_cast<int>(lists[kind].size())) return "";
        return lists[kind][index];
    }

    SoundDeviceList* m_Previous = nullptr;
};
