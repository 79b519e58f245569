#pragma once
// The keys whose press a window received and whose release has not come yet. A release whose
// press went elsewhere, such as the Enter that closed a dialog above the window, is no keystroke
// of the window's. GUI thread only.
#include <algorithm>
#include <vector>

namespace platform {

class KeyPressMemory {
public:
    void Pressed(int key) {
        if (std::find(m_Held.begin(), m_Held.end(), key) == m_Held.end()) m_Held.push_back(key);
    }
    // True when the press of `key` was received; the key is forgotten either way.
    bool Released(int key) {
        const auto held = std::find(m_Held.begin(), m_Held.end(), key);
        if (held == m_Held.end()) return false;
        m_Held.erase(held);
        return true;
    }

private:
    std::vector<int> m_Held;
};

}  // namespace platform
