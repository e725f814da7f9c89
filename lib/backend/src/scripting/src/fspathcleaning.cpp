#include "fspathcleaning.h"

#include <QStringView>

namespace kelo::backend::detail {

namespace {

// The sets are plain characters; the replacement goes in literally (no
// pattern syntax applies to it).
constexpr QStringView fileNameSet = QStringView(u"\\/:*?\"<>|\n\r");
constexpr QStringView directorySet = QStringView(u"\\:*?\"<>|\n\r");
// The colon of a drive letter stays.
constexpr QStringView secondCharacterSet = QStringView(u"\\*?\"<>|\n\r");

QString replaced(const QString& text, QStringView set, const QString& replacement)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (set.contains(c)) {
            result += replacement;
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace

QString cleanFileName(const QString& name, const QString& replacement)
{
    return replaced(name, fileNameSet, replacement);
}

QString cleanRelativeDirPath(const QString& path, const QString& replacement)
{
    QString result = replaced(path, directorySet, replacement);
    if (result.endsWith(QLatin1Char('/'))) {
        result.chop(1);
    }
    return result;
}

QString cleanAbsoluteDirPath(const QString& path, const QString& replacement)
{
    return replaced(path.left(1), directorySet, replacement) + replaced(path.mid(1, 1), secondCharacterSet, replacement)
        + cleanRelativeDirPath(path.mid(2), replacement);
}

} // namespace kelo::backend::detail
