/*
 * Measures a table by writing it out as a blob, and words the error for one that is too large.
 */
#include <kelo/base/data/usertables/sizelimit.h>
#include <kelo/base/data/usertables/tableblob.h>

namespace kelo::backend {

bool exceedsSizeLimit(const rowapi::AnyTable& table)
{
    // A blob of exactly the limit still passes. Each call serializes the whole table, so the cost
    // grows with it.
    return anyTableToBlob(table).size() > tableSizeLimit;
}

QString sizeLimitErrorText(rowapi::Type type)
{
    const auto name = rowapi::typeName(type);
    return QStringLiteral("Table %1 exceeds size limit.  Tables are not synchronized with DB server.")
        .arg(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
}

} // namespace kelo::backend
