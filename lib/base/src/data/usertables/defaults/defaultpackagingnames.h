#pragma once
// The names shared by the default packagings and their transportation costs:
// a translated word and, for numbered ones, a blank and the digit after it.

#include <QCoreApplication>
#include <QString>

namespace kelo::detail {

inline QString defaultPackagingName(const char* key, const char* suffix)
{
    return QCoreApplication::translate("kelo::Tables", key) + QString::fromLatin1(suffix);
}

} // namespace kelo::detail
