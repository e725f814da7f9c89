#pragma once
// Free text made into file names and directory paths without the characters
// that Windows forbids in them; scripts rely on the same result on every
// platform, so the sets are the Windows ones everywhere.

#include <QString>

namespace kelo::backend::detail {

QString cleanFileName(const QString& name, const QString& replacement);
QString cleanRelativeDirPath(const QString& path, const QString& replacement);
QString cleanAbsoluteDirPath(const QString& path, const QString& replacement);

} // namespace kelo::backend::detail
