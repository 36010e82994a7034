#pragma once
// The system's strings are bytes in the locale's code page, UTF-8 here; Qt's are UTF-16.

#include <QString>
#include <string>

namespace win::qt {

inline QString Q(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline std::string Bytes(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

}  // namespace win::qt
