#pragma once
// The text of a bus reply or signal as the bus library is handed it (a QString), widened into
// one buffer that is kept from one text to the next: a table of a megabyte would otherwise be
// two megabytes of fresh memory, page by page, at every request. A copy of the text that is
// still held (a message not yet marshalled) keeps its own characters: the buffer is only
// written when no one else shares it. Texts of more than kKeptChars are not kept. GUI thread
// of the server that owns it.
#include <QString>
#include <cstddef>
#include <string_view>

namespace platform {

class BusReplyText {
public:
    static constexpr std::size_t kKeptChars = std::size_t(4) << 20;

    // `text` up to its first zero, read as UTF-8 as QString::fromUtf8 reads it.
    const QString& From(std::string_view text);
    // Lets go of a buffer larger than kKeptChars; call once the text has been sent.
    void Trim();

private:
    QString m_Text;
};

}  // namespace platform
