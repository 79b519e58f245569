/*
 * Keeps byte blocks by format in memory and directs callers to the clipboard in use. Clipboard()
 * falls back to the in-memory one when no service is installed. Its data calls fail unless it is
 * open, and its entries outlive Close.
 */
#include "platform/core/ClipboardService.h"

#include <utility>

namespace platform {
namespace {
ClipboardService* g_service = nullptr;
}

bool InMemoryClipboard::Open() {
    // Opening does not nest: a second Open before Close fails.
    if (m_OpenFails || m_Open) return false;
    m_Open = true;
    return true;
}

void InMemoryClipboard::Close() { m_Open = false; }

bool InMemoryClipboard::Empty() {
    if (!m_Open) return false;
    m_Entries.clear();
    return true;
}

bool InMemoryClipboard::SetData(const std::string& format, std::vector<uint8_t> bytes) {
    if (!m_Open) return false;
    // Each format has at most one entry; setting it again replaces the bytes in place.
    for (auto& entry : m_Entries) {
        if (entry.format == format) {
            entry.bytes = std::move(bytes);
            return true;
        }
    }
    m_Entries.push_back({format, std::move(bytes)});
    return true;
}

bool InMemoryClipboard::HasData(const std::string& format) {
    if (!m_Open) return false;
    for (const auto& entry : m_Entries) {
        if (entry.format == format) return true;
    }
    return false;
}

std::optional<std::vector<uint8_t>> InMemoryClipboard::GetData(const std::string& format) {
    if (!m_Open) return std::nullopt;
    for (const auto& entry : m_Entries) {
        // Hands out a copy, which stays valid after Empty or Close.
        if (entry.format == format) return entry.bytes;
    }
    return std::nullopt;
}

InMemoryClipboard& DefaultClipboard() {
    static InMemoryClipboard clipboard;
    return clipboard;
}

ClipboardService& Clipboard() { return g_service ? *g_service : DefaultClipboard(); }

// The service must outlive its installation. Passing the returned pointer back restores the
// earlier state, null included.
ClipboardService* SetClipboardService(ClipboardService* service) {
    ClipboardService* previous = g_service;
    g_service = service;
    return previous;
}

}  // namespace platform
