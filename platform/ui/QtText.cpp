/*
 * Tries UTF-8 on the whole text; one bad sequence makes all of it Latin-1.
 */
#include "platform/ui/QtText.h"

#include <QStringDecoder>

namespace platform {

QString ToQString(std::string_view text) {
    // Stateless makes a sequence cut off at the end an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    if (!utf8.hasError()) return decoded;
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

std::string FromQString(const QString& text) { return text.toStdString(); }

}  // namespace platform
