#pragma once
// The program's texts (char strings) as Qt strings: UTF-8 where the bytes are valid UTF-8,
// else Latin-1, so both our own literals and texts from older files show their characters.
#include <QString>
#include <string>
#include <string_view>

namespace platform {

QString ToQString(std::string_view text);
std::string FromQString(const QString& text);  // UTF-8

}  // namespace platform
