/*
 * Converts a tube cross-section between its variant form and compact JSON text, and builds it from
 * plain lengths or turns it into display text. Writing goes through a QVariant tree; reading takes
 * the kind first, and that picks the content type to read. The functions share no state.
 */
#include "api/tubeprofilegeometry.h"

#include <nkcore/nkenum/nkenum.h>
#include <nkcore/nkexception.h>
#include <nkqtbase/archiveconfigurations.h>
#include <nkqtbase/qvariantinputarchive.h>
#include <nkqtbase/qvariantoutputarchive.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QVariant>

namespace kelo::api {

namespace {

using Rectangular = TubeProfileGeometryContent<TubeProfileGeometryType::rectangular>;
using Circular = TubeProfileGeometryContent<TubeProfileGeometryType::circular>;

// The caller has already read "type" from the same archive; the returned content selects the
// variant's alternative.
template <class Content, class Archive> TubeProfileGeometry readContent(Archive& ar)
{
    Content content;
    ar(cereal::make_nvp("content", content));
    return content;
}

QString length(double value)
{
    // QString::number ignores the locale, so the separator is a point: 12.34 gives "12.3", 40
    // gives "40.0".
    return QString::number(value, 'f', 1);
}

} // namespace

QString tubeProfileGeometryToJson(const TubeProfileGeometry& geometry)
{
    QVariant tree;
    {
        nkqtbase::PlainTrue<nkqtbase::QVariantOutputArchive> ar(tree);
        ar(geometry);
    }
    return QString::fromUtf8(QJsonDocument::fromVariant(tree).toJson(QJsonDocument::Compact));
}

std::optional<TubeProfileGeometry> tubeProfileGeometryFromJson(const QString& json)
{
    try {
        // Text that does not parse raises nothing here: it gives a null document and an invalid
        // QVariant, and the reads below fail instead.
        nkqtbase::Plain<nkqtbase::QVariantInputArchive> ar(QJsonDocument::fromJson(json.toUtf8()).toVariant());
        QVariant type;
        ar(cereal::make_nvp("type", type));
        TubeProfileGeometryType kind {};
        try {
            kind = nkenum::fromString<TubeProfileGeometryType>(type.toString().toStdString());
        } catch (const nkenum::BadString&) {
            throw NKCerealException("Error loading NKenum: bad string");
        }
        // Any kind but rectangular is read as circular, so a further enumerator would need its own
        // branch.
        return kind == TubeProfileGeometryType::rectangular ? readContent<Rectangular>(ar) : readContent<Circular>(ar);
    } catch (...) {
        return std::nullopt;
    }
}

TubeProfileGeometry tubeProfileGeometryFromOutline(
    double firstLength, double secondLength, bool circular, double thickness)
{
    if (circular) {
        // The members are filled by position, and secondLength is dropped.
        return Circular { firstLength, thickness };
    }
    return Rectangular { firstLength, secondLength, thickness };
}

QString tubeProfileGeometryDisplayText(const TubeProfileGeometry& geometry)
{
    if (const auto* rectangle = std::get_if<Rectangular>(&geometry)) {
        return QCoreApplication::translate("kelo::TubeProfileGeometry", "rectangle") + "-" + length(rectangle->dimY)
            + "x" + length(rectangle->dimZ) + "x" + length(rectangle->thickness);
    }
    const auto& circle = std::get<Circular>(geometry);
    return QCoreApplication::translate("kelo::TubeProfileGeometry", "circle") + "-" + length(circle.outerRadius) + "x"
        + length(circle.thickness);
}

} // namespace kelo::api
