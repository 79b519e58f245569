#pragma once
// The desktop clipboard as the program's clipboard service. What is set between one Open and
// its Close reaches the desktop clipboard as one QMimeData when the clipboard closes, so other
// programs see every format of one copy together, and a later copy replaces all of them. Each
// format travels as the MIME type of its name; a wave image also as "audio/wav", so that other
// programs can paste it, and reading a wave takes the analyzer's own type first, else
// "audio/wav". GUI thread only (the QApplication's).
#include <QMimeData>
#include <memory>

#include "platform/core/ClipboardService.h"

namespace platform {

inline constexpr const char* kClipboardWaveForOthers = "audio/wav";

class QtClipboard : public ClipboardService {
public:
    QtClipboard();
    ~QtClipboard() override;

    // False while it is open already (one transfer at a time) or without a GUI application.
    bool Open() override;
    // Hands what was set since Open to the desktop clipboard.
    void Close() override;
    bool Empty() override;
    bool SetData(const std::string& format, std::vector<uint8_t> bytes) override;
    bool HasData(const std::string& format) override;
    std::optional<std::vector<uint8_t>> GetData(const std::string& format) override;

private:
    // What a reader sees now: the formats set since Open, else the desktop clipboard's.
    const QMimeData* Current() const;
    // The formats set since Open, started (unless emptied) from the desktop clipboard's.
    QMimeData& Pending();

    bool m_Open = false;
    std::unique_ptr<QMimeData> m_Pending;
};

}  // namespace platform
