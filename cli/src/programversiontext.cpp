/*
 * Joins the version's three numbers with dots, so 1, 16 and 3 give "1.16.3", as text or UTF-8.
 */
#include "programversiontext.h"

namespace kelo {

QString programVersionText(const ProgramVersion& version)
{
    return QStringLiteral("%1.%2.%3").arg(version.major).arg(version.minor).arg(version.patch);
}

QByteArray programVersionString(const ProgramVersion& version)
{
    return programVersionText(version).toUtf8();
}

} // namespace kelo
