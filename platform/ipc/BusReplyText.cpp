#include "platform/ipc/BusReplyText.h"

namespace platform {

const QString& BusReplyText::From(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    // Most texts are tables of numbers: ASCII is widened byte by byte into the kept buffer,
    // and the rare text with other bytes is decoded afresh.
    m_Text.resize(qsizetype(text.size()));
    char16_t* out = reinterpret_cast<char16_t*>(m_Text.data());
    unsigned char high = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        high |= byte;
        out[i] = byte;
    }
    if (high & 0x80) m_Text = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return m_Text;
}

void BusReplyText::Trim() {
    if (std::size_t(m_Text.capacity()) > kKeptChars) m_Text = QString();
}

}  // namespace platform
