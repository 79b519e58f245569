/*
 * Keeps one process-wide map from an owner's address to its placed window; registering, removing
 * and finding all go through it, without a lock.
 */
#include "platform/core/PlacedWindow.h"

#include <unordered_map>

namespace platform {
namespace {

std::unordered_map<const void*, PlacedWindow*>& Registry() {
    static std::unordered_map<const void*, PlacedWindow*> registry;
    return registry;
}

}  // namespace

void RegisterPlacedWindow(const void* owner, PlacedWindow* window) {
    if (!owner) return;
    if (window) {
        Registry()[owner] = window;
    } else {
        Registry().erase(owner);
    }
}

void UnregisterPlacedWindow(const void* owner, const PlacedWindow* window) {
    auto it = Registry().find(owner);
    // A newer window may have taken over this owner, so the older one's late removal must leave
    // that entry alone.
    if (it != Registry().end() && it->second == window) Registry().erase(it);
}

PlacedWindow* FindPlacedWindow(const void* owner) {
    auto it = Registry().find(owner);
    return it == Registry().end() ? nullptr : it->second;
}

}  // namespace platform
