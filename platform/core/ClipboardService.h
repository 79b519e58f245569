#pragma once
// The clipboard as pure code sees it: a store of byte blocks by format, opened for one
// transfer at a time, like the system clipboard. The program binds the desktop clipboard to it
// (each format carried as its own MIME type); by default an in-memory clipboard serves one
// process, which is what the tests use. GUI thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Format names of the analyzer's clipboard data.
inline constexpr const char* kClipboardWave = "audio/x-quorvex-wave";  // a whole wave file image
inline constexpr const char* kClipboardImage = "image/png";            // a picture, as a PNG file
// Plain text, and the link block (service, topic and item as NUL-ended strings) that names the
// data a text copy came from, for a client to ask the DDE server for it.
inline constexpr const char* kClipboardText = "text/plain";
inline constexpr const char* kClipboardLink = "application/x-quorvex-link";

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    // False when the clipboard is in use elsewhere; then nothing may be read or written.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // The calls below are valid only between a successful Open and Close.
    virtual bool Empty() = 0;
    virtual bool SetData(const std::string& format, std::vector<uint8_t> bytes) = 0;
    virtual bool HasData(const std::string& format) = 0;
    virtual std::optional<std::vector<uint8_t>> GetData(const std::string& format) = 0;
};

// The clipboard of one process: what was set is there until emptied. Tests can make Open fail.
class InMemoryClipboard : public ClipboardService {
public:
    bool Open() override;
    void Close() override;
    bool Empty() override;
    bool SetData(const std::string& format, std::vector<uint8_t> bytes) override;
    bool HasData(const std::string& format) override;
    std::optional<std::vector<uint8_t>> GetData(const std::string& format) override;

    void SetOpenFails(bool fails) { m_OpenFails = fails; }

private:
    struct Entry {
        std::string format;
        std::vector<uint8_t> bytes;
    };
    std::vector<Entry> m_Entries;
    bool m_Open = false;
    bool m_OpenFails = false;
};

// The clipboard in use: the one installed last, or the process's in-memory clipboard.
ClipboardService& Clipboard();
// Installs `service` (not owned; nullptr restores the in-memory clipboard). Returns the previous.
ClipboardService* SetClipboardService(ClipboardService* service);
// The process's own in-memory clipboard, also when another service is installed.
InMemoryClipboard& DefaultClipboard();

// Keeps the clipboard open for its lifetime; test IsOpen() before using it.
class ClipboardSession {
public:
    ClipboardSession() : m_Service(Clipboard()), m_Open(m_Service.Open()) {}
    ~ClipboardSession() {
        if (m_Open) m_Service.Close();
    }
    ClipboardSession(const ClipboardSession&) = delete;
    ClipboardSession& operator=(const ClipboardSession&) = delete;

    bool IsOpen() const { return m_Open; }
    ClipboardService* operator->() { return &m_Service; }
    void Close() {
        if (m_Open) m_Service.Close();
        m_Open = false;
    }

private:
    ClipboardService& m_Service;
    bool m_Open;
};

}  // namespace platform
