#include "data/usertables/defaults/anytableof.h"

#include <kelo/base/data/usertables/defaults/defaultbenddeductions.h>
#include <kelo/base/data/usertables/rowserialization.h>
#include <kelo/base/data/usertables/tableblob.h>
#include <kelo/js/resourcetrees.h>
#include <nkqtbase/archiveconfigurations.h>
#include <nkqtbase/qvariantinputarchive.h>

#include <QFile>
#include <QJsonDocument>
#include <QVariant>

#include <cereal/types/vector.hpp>

namespace kelo {

using rowapi::Type;

namespace detail {

std::optional<rowapi::Rows<Type::bendDeduction>> bendDeductionsFromJson(const QByteArray& json)
{
    try {
        // The objects carry no class version, so the archive reads them with
        // the current member names.
        nkqtbase::Plain<nkqtbase::QVariantInputArchive> ar(QJsonDocument::fromJson(json).toVariant());
        rowapi::Rows<Type::bendDeduction> rows;
        ar(rows);
        return rows;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace detail

namespace {

rowapi::Rows<Type::bendDeduction> readResource()
{
    initResourceTrees();
    // The build writes the same rows in binary form as well, which loads
    // without parsing two megabytes of JSON text.
    QFile blob(QStringLiteral(":/tables/bend_deductions.blob"));
    if (blob.open(QIODevice::ReadOnly)) {
        if (auto rows = tableFromBlob<Type::bendDeduction>(blob.readAll())) {
            return std::move(*rows);
        }
    }
    QFile file(QStringLiteral(":/tables/bend_deductions.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return detail::bendDeductionsFromJson(file.readAll()).value_or(rowapi::Rows<Type::bendDeduction> {});
}

} // namespace

rowapi::AnyTable defaultBendDeductionTable()
{
    // Two megabytes of JSON take far longer to parse than the rows take to
    // copy; the resource cannot change while the program runs.
    static const rowapi::Rows<Type::bendDeduction> rows = readResource();
    return detail::anyTableOf<Type::bendDeduction>(rows);
}

} // namespace kelo
