#include "platform/ipc/BusReplyText.h"

namespace platform {

const QString& BusReplyText::From(std::string_view text) {
    // Most texts are tables of numbers: ASCII is widened byte by byte into the kept buffer in
    // one pass that also looks for a zero, and the rare text with a zero or other bytes is cut
    // and decoded afresh (the bus's callers have cut their texts at the zero already).
    m_Text.resize(qsizetype(text.size()));
    char16_t* out = reinterpret_cast<char16_t*>(m_Text.data());
    // Bit 7 is set by a byte beyond ASCII, and by a zero through its predecessor's wrap.
    unsigned char unusual = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        unusual |= byte | static_cast<unsigned char>(byte - 1);
        out[i] = byte;
    }
    if (unusual & 0x80) {
        const std::string_view cut = text.substr(0, text.find('\0'));
        m_Text = QString::fromUtf8(cut.data(), qsizetype(cut.size()));
    }
    return m_Text;
}

void BusReplyText::Trim() {
    if (std::size_t(m_Text.capacity()) > kKeptChars) m_Text = QString();
}

}  // namespace platform
